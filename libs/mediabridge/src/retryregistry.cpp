/*
 * Stores move-only records in one map behind one mutex. Put hands a record over to the map; Get
 * returns a copy of its action and a pointer to its text without running anything, so the caller
 * runs the action after the lock is released.
 */
#include "retryregistry.h"

#include <cstring>
#include <utility>

namespace mediabridge {

// Moving m_ownedText leaves the characters at the same address, so the m_text taken over stays
// right for owned and borrowed text alike. The source ends without text but keeps its m_owner.
RetryRecord::RetryRecord(RetryRecord &&other) noexcept
    : m_action(std::move(other.m_action))
    , m_ownedText(std::move(other.m_ownedText))
    , m_text(std::exchange(other.m_text, nullptr))
    , m_owner(other.m_owner)
{
}

RetryRecord &RetryRecord::operator=(RetryRecord &&other) noexcept
{
    if (this != &other) {
        m_action = std::move(other.m_action);
        m_ownedText = std::move(other.m_ownedText);
        m_text = std::exchange(other.m_text, nullptr);
        m_owner = other.m_owner;
    }
    return *this;
}

void RetryRecord::freeText()
{
    m_ownedText.reset();
    m_text = nullptr;
}

void RetryRecord::SetText(const std::string &text)
{
    SetText(text.c_str(), true);
}

void RetryRecord::SetText(const char *text, bool copy)
{
    // Dropping the old text first means that a null or empty text to copy leaves the record with
    // none.
    freeText();
    if (!copy) {
        m_text = text;
        return;
    }
    if (!text || !*text)
        return;
    const size_t length = std::strlen(text);
    // The extra byte holds the terminator: "abc" takes 4 bytes.
    m_ownedText = std::make_unique<char[]>(length + 1);
    std::memcpy(m_ownedText.get(), text, length + 1);
    m_text = m_ownedText.get();
}

RetryRegistry &RetryRegistry::instance()
{
    static RetryRegistry registry;
    return registry;
}

void RetryRegistry::Put(const std::string &key, RetryRecord record)
{
    // Declared before the lock, so it is destroyed after the unlock: whatever the old action
    // captured is freed without holding the mutex.
    RetryRecord replaced;
    std::lock_guard<std::mutex> lock(m_mutex);
    auto it = m_records.find(key);
    if (it == m_records.end()) {
        m_records.emplace(key, std::move(record));
        return;
    }
    replaced = std::move(it->second);
    it->second = std::move(record);
}

bool RetryRegistry::Get(const std::string &key, RetryRecord *out) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    auto it = m_records.find(key);
    if (it == m_records.end() || !out)
        return false;
    // The owner is not handed out; out keeps the one it had.
    out->SetText(it->second.Text(), false);
    out->SetAction(it->second.GetAction());
    return true;
}

void RetryRegistry::Remove(const std::string &key)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_records.erase(key);
}

void RetryRegistry::RemoveOwnedBy(const void *owner)
{
    // Null marks records without an owner, so matching on it would erase all of those.
    if (!owner)
        return;
    std::lock_guard<std::mutex> lock(m_mutex);
    for (auto it = m_records.begin(); it != m_records.end();) {
        if (it->second.Owner() == owner)
            it = m_records.erase(it);
        else
            ++it;
    }
}

bool RetryRegistry::Contains(const std::string &key) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_records.count(key) != 0;
}

} // namespace mediabridge
