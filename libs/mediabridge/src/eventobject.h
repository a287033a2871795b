#pragma once
// An event's members as a proxy handler sets them, written as the compact text that
// DumpJson writes for the same JSON object (members in ascending byte order, texts
// escaped alike), without building that object: no map, no allocation per event on
// an engine thread. It holds numbers, booleans, texts and objects nested in objects;
// a handler that needs more (arrays, more members than there is room for) makes it
// overflow, and the caller builds the JSON object instead.

#include <cstddef>
#include <cstdint>
#include <new>
#include <string>
#include <string_view>
#include <type_traits>

namespace mediabridge {

class EventObject;

class EventValue
{
public:
    EventValue() = default;
    EventValue(const EventValue &) = delete;
    EventValue &operator=(const EventValue &) = delete;

    // The member `key` of this object (made an object when it is still empty), added
    // when missing. `key` must outlive the event: the handlers pass literals.
    EventValue &operator[](const char *key);

    template <typename T, typename std::enable_if<std::is_integral<T>::value && !std::is_same<T, bool>::value
                                                      && !std::is_same<T, char>::value, int>::type = 0>
    EventValue &operator=(T value)
    {
        if (std::is_signed<T>::value) {
            m_kind = Kind::Signed;
            m_signed = static_cast<std::int64_t>(value);
        } else {
            m_kind = Kind::Unsigned;
            m_unsigned = static_cast<std::uint64_t>(value);
        }
        return *this;
    }
    EventValue &operator=(bool value);
    EventValue &operator=(double value);
    // The text must stay valid until the event is written (an engine argument, a literal).
    EventValue &operator=(const char *text);
    // Copied: the handlers assign texts made on the spot.
    EventValue &operator=(const std::string &text);

private:
    friend class EventObject;
    enum class Kind : std::uint8_t { Null, Object, Signed, Unsigned, Boolean, Double, Text, StoredText };

    EventObject *m_owner = nullptr;
    const char *m_key = nullptr;
    std::uint32_t m_keyLength = 0;
    Kind m_kind = Kind::Null;
    std::int16_t m_firstChild = -1;
    std::int16_t m_nextSibling = -1;
    union {
        std::int64_t m_signed = 0;
        std::uint64_t m_unsigned;
        bool m_boolean;
        double m_double;
        std::size_t m_storedAt;
        const char *m_text;
    };
    std::size_t m_textLength = 0;
};

class EventObject
{
public:
    EventObject();
    EventObject(const EventObject &) = delete;
    EventObject &operator=(const EventObject &) = delete;

    EventValue &root() { return node(0); }
    EventValue &operator[](const char *key) { return node(0)[key]; }

    bool overflowed() const { return m_overflowed; }
    // Appends the object's text to `out`; nothing when it overflowed.
    void writeTo(std::string &out) const;

private:
    friend class EventValue;
    static constexpr int kMaxNodes = 32;

    EventValue *addMember(EventValue &object, const char *key);
    EventValue &overflow();
    void write(const EventValue &value, std::string &out) const;

    EventValue &node(int index) { return std::launder(reinterpret_cast<EventValue *>(m_storage))[index]; }
    const EventValue &node(int index) const
    {
        return std::launder(reinterpret_cast<const EventValue *>(m_storage))[index];
    }

    // Values are made as members are added: an event sets a handful of them, and
    // clearing them all would cost more than writing its text.
    alignas(EventValue) unsigned char m_storage[kMaxNodes * sizeof(EventValue)];
    int m_used = 1;
    bool m_overflowed = false;
    EventValue m_spill; // takes whatever is set after an overflow
    std::string m_stored;
};

// Writes an event's text to `out` the EventObject way: "sdkType", then what `fill`
// sets, then "subCloud": true when asked. False when `fill` needs a JSON object (it
// takes no EventValue) or set more than EventObject holds: the caller builds one.
enum class SubCloudMark { Without, With };
template <typename Fill>
bool WriteEventText(std::string &out, int sdkType, Fill &fill, SubCloudMark mark = SubCloudMark::Without)
{
    if constexpr (std::is_invocable<Fill &, EventValue &>::value) {
        EventObject event;
        event["sdkType"] = sdkType;
        fill(event.root());
        if (mark == SubCloudMark::With)
            event["subCloud"] = true;
        event.writeTo(out);
        return !event.overflowed();
    } else {
        (void)out;
        (void)sdkType;
        (void)fill;
        (void)mark;
        return false;
    }
}

} // namespace mediabridge
