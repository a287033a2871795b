/*
 * Collects an event's values in a fixed pool of nodes and writes them out as compact JSON. Members
 * are linked by index from their parent object, copied texts share one string, and sorting waits
 * until writing. Anything that does not fit sets a lasting overflow flag and lands in a spill
 * value, so the handler can carry on and the caller checks the flag afterwards.
 */
#include "eventobject.h"

#include "jsontext.h"

#include <cstring>

namespace mediabridge {

EventValue &EventValue::operator[](const char *key)
{
    EventValue *member = m_owner->addMember(*this, key);
    return member ? *member : m_owner->overflow();
}

EventValue &EventValue::operator=(bool value)
{
    m_kind = Kind::Boolean;
    m_boolean = value;
    return *this;
}

EventValue &EventValue::operator=(double value)
{
    m_kind = Kind::Double;
    m_double = value;
    return *this;
}

EventValue &EventValue::operator=(const char *text)
{
    // As the JSON object takes a null text: it would throw; here the whole event goes
    // the JSON object's way and fails there alike.
    if (!text)
        return m_owner->overflow();
    m_kind = Kind::Text;
    m_text = text;
    m_textLength = std::strlen(text);
    return *this;
}

EventValue &EventValue::operator=(const std::string &text)
{
    m_kind = Kind::StoredText;
    // Kept as an offset because m_stored may reallocate as it grows. Storing "ab" and then "cde"
    // gives offsets 0 and 2.
    m_storedAt = m_owner->m_stored.size();
    m_textLength = text.size();
    m_owner->m_stored += text;
    return *this;
}

EventObject::EventObject()
{
    // The root is built in the raw storage as node 0, which is why m_used starts at 1.
    EventValue *root = new (m_storage) EventValue;
    root->m_owner = this;
    root->m_kind = EventValue::Kind::Object;
    m_spill.m_owner = this;
}

EventValue &EventObject::overflow()
{
    m_overflowed = true;
    m_spill.m_kind = EventValue::Kind::Null;
    m_spill.m_firstChild = -1;
    return m_spill;
}

EventValue *EventObject::addMember(EventValue &object, const char *key)
{
    // After an overflow, lookups fail even for members that exist, so later settings go to the
    // spill value.
    if (m_overflowed || &object == &m_spill)
        return nullptr;
    // A member of an empty value makes it an object, as with the JSON object; any
    // other value has no members.
    if (object.m_kind == EventValue::Kind::Null) {
        object.m_kind = EventValue::Kind::Object;
        object.m_firstChild = -1;
    } else if (object.m_kind != EventValue::Kind::Object) {
        return nullptr;
    }
    const std::size_t keyLength = std::strlen(key);
    // Points at the index field to patch: the object's first child, or the last sibling's link
    // once the walk ends. A key already present returns its member, so setting it again overwrites
    // the value.
    std::int16_t *link = &object.m_firstChild;
    while (*link >= 0) {
        EventValue &member = node(*link);
        if (member.m_keyLength == keyLength && std::memcmp(member.m_key, key, keyLength) == 0)
            return &member;
        link = &member.m_nextSibling;
    }
    // The limit of 32 includes the root, leaving 31 members across all levels of nesting.
    if (m_used == kMaxNodes)
        return nullptr;
    EventValue &member = *new (m_storage + size_t(m_used) * sizeof(EventValue)) EventValue;
    member.m_owner = this;
    member.m_key = key;
    member.m_keyLength = std::uint32_t(keyLength);
    member.m_kind = EventValue::Kind::Null;
    member.m_firstChild = -1;
    member.m_nextSibling = -1;
    *link = std::int16_t(m_used++);
    return &member;
}

void EventObject::writeTo(std::string &out) const
{
    if (!m_overflowed)
        write(node(0), out);
}

void EventObject::write(const EventValue &value, std::string &out) const
{
    switch (value.m_kind) {
    case EventValue::Kind::Object: {
        // Members in ascending byte order of their keys, as the JSON object keeps them.
        const EventValue *members[kMaxNodes];
        int count = 0;
        for (std::int16_t at = value.m_firstChild; at >= 0; at = node(at).m_nextSibling) {
            const EventValue *member = &node(at);
            const std::string_view key(member->m_key, member->m_keyLength);
            // Insertion sort: with "sdkType" placed first, "code" compares lower, shifts it to
            // slot 1 and takes slot 0. Uppercase letters sort before lowercase ones.
            int i = count++;
            for (; i > 0 && key < std::string_view(members[i - 1]->m_key, members[i - 1]->m_keyLength); --i)
                members[i] = members[i - 1];
            members[i] = member;
        }
        out += '{';
        for (int i = 0; i < count; ++i) {
            if (i > 0)
                out += ',';
            AppendJsonText(out, std::string_view(members[i]->m_key, members[i]->m_keyLength));
            out += ':';
            write(*members[i], out);
        }
        out += '}';
        return;
    }
    case EventValue::Kind::Signed:
        AppendJsonInteger(out, value.m_signed);
        return;
    case EventValue::Kind::Unsigned:
        AppendJsonInteger(out, value.m_unsigned);
        return;
    case EventValue::Kind::Boolean:
        out += value.m_boolean ? "true" : "false";
        return;
    case EventValue::Kind::Double:
        AppendJsonDouble(out, value.m_double);
        return;
    case EventValue::Kind::Text:
        AppendJsonText(out, std::string_view(value.m_text, value.m_textLength));
        return;
    case EventValue::Kind::StoredText:
        // The offset becomes a pointer here, when no more text is being added.
        AppendJsonText(out, std::string_view(m_stored.data() + value.m_storedAt, value.m_textLength));
        return;
    case EventValue::Kind::Null:
        out += "null";
        return;
    }
}

} // namespace mediabridge
