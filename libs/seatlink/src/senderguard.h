#pragma once
// The sender check a dispatcher asks before a command acts on the student. Installed
// from the owner's thread, asked on the vendor's; without a check everything passes.

#include "signalsendercheck.h"

#include <atomic>
#include <string>

class SenderGuard
{
public:
    void install(SignalSenderCheck *check) { m_check.store(check); }
    SignalSenderCheck *installed() const { return m_check.load(); }

    bool allows(const char *type, SignalCarrier carrier, const std::string &sender) const
    {
        SignalSenderCheck *check = m_check.load();
        return !check || check->allows(type, carrier, sender.c_str());
    }

private:
    std::atomic<SignalSenderCheck *> m_check{nullptr};
};

// A text from the far side as one log line: control characters become '?'.
std::string printableForLog(const std::string &text);
