#pragma once
// Keyed registry of retry records: under an operation's name, the action that
// repeats the operation's last request. Process-wide, with its own lock.

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>

namespace mediabridge {

class RetryRecord
{
public:
    using Action = std::function<void()>;

    RetryRecord() = default;
    ~RetryRecord() = default;
    RetryRecord(RetryRecord &&other) noexcept;
    RetryRecord &operator=(RetryRecord &&other) noexcept;
    RetryRecord(const RetryRecord &) = delete;
    RetryRecord &operator=(const RetryRecord &) = delete;

    // Copies a non-empty text (owned); an empty one leaves the record without text.
    void SetText(const std::string &text);
    // copy false: refers to `text` without owning it; copy true: as above.
    void SetText(const char *text, bool copy);
    const char *Text() const { return m_text; }
    bool OwnsText() const { return m_ownedText != nullptr; }

    const Action &GetAction() const { return m_action; }
    void SetAction(Action action) { m_action = std::move(action); }

    // The engine that filed the record, so its records go with it (null: none).
    const void *Owner() const { return m_owner; }
    void SetOwner(const void *owner) { m_owner = owner; }

private:
    void freeText();

    Action m_action;
    std::unique_ptr<char[]> m_ownedText;
    // m_ownedText's text, or a text the record only refers to.
    const char *m_text = nullptr;
    const void *m_owner = nullptr;
};

class RetryRegistry
{
public:
    static RetryRegistry &instance();

    // Replaces the record stored under `key` (freeing its text) or adds it.
    void Put(const std::string &key, RetryRecord record);
    // With an out record: it gets the stored text (not owned) and a copy of the
    // action; true when the key is stored. Without one, or for a key not stored: false.
    bool Get(const std::string &key, RetryRecord *out) const;
    void Remove(const std::string &key);
    void RemoveOwnedBy(const void *owner);
    bool Contains(const std::string &key) const;

private:
    mutable std::mutex m_mutex;
    std::map<std::string, RetryRecord> m_records;
};

} // namespace mediabridge
