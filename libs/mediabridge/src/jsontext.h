#pragma once
// How Mediabridge writes JSON texts: compact, object members in ascending byte order
// (nlohmann's object map), non-ASCII as raw UTF-8, and bytes that are not valid
// UTF-8 replaced instead of failing, so writing a text never throws.

#include <nlohmann/json.hpp>

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace mediabridge {

// Small blocks (object members, string holders) come from per-thread free lists:
// an engine thread builds and drops one object per event, and the allocator's
// general path would cost as much as writing the text.
void *PoolAllocate(std::size_t bytes);
void PoolFree(void *block, std::size_t bytes) noexcept;

template <typename T>
struct PoolAllocator {
    using value_type = T;
    PoolAllocator() noexcept = default;
    template <typename U>
    PoolAllocator(const PoolAllocator<U> &) noexcept
    {
    }
    T *allocate(std::size_t n) { return static_cast<T *>(PoolAllocate(n * sizeof(T))); }
    void deallocate(T *block, std::size_t n) noexcept { PoolFree(block, n * sizeof(T)); }
    template <typename U>
    bool operator==(const PoolAllocator<U> &) const noexcept
    {
        return true;
    }
    template <typename U>
    bool operator!=(const PoolAllocator<U> &) const noexcept
    {
        return false;
    }
};

using Json = nlohmann::basic_json<std::map, std::vector, std::string, bool, std::int64_t, std::uint64_t, double,
                                  PoolAllocator>;

std::string DumpJson(const Json &value);
// The same, appended to `out`.
void DumpJsonTo(const Json &value, std::string &out);

// Pieces of the same writer, for texts put together without a JSON object: text the
// writer copies unchanged between quotes (printable ASCII, no quote, no backslash);
// a number; a text quoted and escaped (invalid UTF-8 replaced); a fraction number.
bool IsPlainJsonText(std::string_view text);
void AppendJsonInteger(std::string &out, std::int64_t value);
void AppendJsonInteger(std::string &out, std::uint64_t value);
void AppendJsonText(std::string &out, std::string_view text);
void AppendJsonDouble(std::string &out, double value);

// A text buffer for the duration of one call: the thread's spare buffer when it is
// free (so a busy engine thread does not allocate for every event), else its own.
class ScratchString
{
public:
    ScratchString();
    ~ScratchString();
    ScratchString(const ScratchString &) = delete;
    ScratchString &operator=(const ScratchString &) = delete;
    std::string &get() { return *m_text; }

private:
    std::string *m_text;
    std::string m_own;
    bool m_borrowed = false;
};

inline const char *OrEmpty(const char *text)
{
    return text ? text : "";
}

// Texts the engine logs "in the system code page": on this platform that page is
// UTF-8, so the text passes unchanged.
inline const std::string &ToSystemCodePage(const std::string &utf8)
{
    return utf8;
}

} // namespace mediabridge
