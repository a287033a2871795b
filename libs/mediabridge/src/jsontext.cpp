#include "jsontext.h"

#include <clocale>
#include <memory>
#include <type_traits>

namespace mediabridge {

namespace {

constexpr std::size_t kBlockStep = 32;
constexpr std::size_t kClasses = 4; // blocks of 32, 64, 96 and 128 bytes
constexpr int kMaxKeptPerClass = 512;

struct FreeBlock {
    FreeBlock *next;
};

// Plain data: never destroyed, so it can be read at any time of the thread's end.
struct Pools {
    FreeBlock *heads[kClasses];
    int counts[kClasses];
    bool closed;
};
__attribute__((tls_model("initial-exec"))) thread_local Pools t_pools = {};

// Gives the kept blocks back when the thread ends; frees after that go straight
// to the general allocator.
struct PoolsCloser {
    ~PoolsCloser()
    {
        t_pools.closed = true;
        for (std::size_t c = 0; c < kClasses; ++c) {
            while (FreeBlock *block = t_pools.heads[c]) {
                t_pools.heads[c] = block->next;
                ::operator delete(block);
            }
            t_pools.counts[c] = 0;
        }
    }
};
__attribute__((tls_model("initial-exec"))) thread_local PoolsCloser t_poolsCloser;

std::size_t classOf(std::size_t bytes)
{
    return bytes == 0 ? kClasses : (bytes + kBlockStep - 1) / kBlockStep - 1;
}

} // namespace

void *PoolAllocate(std::size_t bytes)
{
    const std::size_t c = classOf(bytes);
    if (c >= kClasses)
        return ::operator new(bytes);
    Pools &pools = t_pools;
    if (FreeBlock *block = pools.heads[c]) {
        pools.heads[c] = block->next;
        --pools.counts[c];
        return block;
    }
    (void)&t_poolsCloser; // make sure the closer exists on this thread
    return ::operator new((c + 1) * kBlockStep);
}

void PoolFree(void *block, std::size_t bytes) noexcept
{
    if (!block)
        return;
    const std::size_t c = classOf(bytes);
    Pools &pools = t_pools;
    if (c >= kClasses || pools.closed || pools.counts[c] >= kMaxKeptPerClass) {
        ::operator delete(block);
        return;
    }
    auto *free = static_cast<FreeBlock *>(block);
    free->next = pools.heads[c];
    pools.heads[c] = free;
    ++pools.counts[c];
}

std::string DumpJson(const Json &value)
{
    std::string text;
    DumpJsonTo(value, text);
    return text;
}

namespace {

// Appends to whichever string the current dump names.
class TargetAdapter : public nlohmann::detail::output_adapter_protocol<char>
{
public:
    void write_character(char c) override { target->push_back(c); }
    void write_characters(const char *s, std::size_t length) override { target->append(s, length); }
    std::string *target = nullptr;
};

// Set when the thread's writer is gone: texts written later in the thread's end
// get a serializer of their own.
__attribute__((tls_model("initial-exec"))) thread_local bool t_writerGone = false;

// A serializer costs two allocations and a 512-byte fill to set up: each thread
// keeps one. It takes the locale's separators when built, so it is built again
// when they change, as a fresh one would see them.
struct ThreadWriter {
    ~ThreadWriter() { t_writerGone = true; }

    std::shared_ptr<TargetAdapter> adapter = std::make_shared<TargetAdapter>();
    std::unique_ptr<nlohmann::detail::serializer<Json>> serializer;
    char thousandsSep = '\0';
    char decimalPoint = '\0';

    nlohmann::detail::serializer<Json> &current()
    {
        const std::lconv *loc = std::localeconv();
        const char thousands = loc->thousands_sep ? *loc->thousands_sep : '\0';
        const char decimal = loc->decimal_point ? *loc->decimal_point : '\0';
        if (!serializer || thousands != thousandsSep || decimal != decimalPoint) {
            serializer = std::make_unique<nlohmann::detail::serializer<Json>>(adapter, ' ',
                                                                              Json::error_handler_t::replace);
            thousandsSep = thousands;
            decimalPoint = decimal;
        }
        return *serializer;
    }
};

} // namespace

namespace {

template <typename Integer>
void appendInteger(std::string &out, Integer value)
{
    char digits[24];
    int n = 0;
    const bool negative = value < 0;
    auto magnitude = negative ? 0 - static_cast<std::make_unsigned_t<Integer>>(value)
                              : static_cast<std::make_unsigned_t<Integer>>(value);
    do {
        digits[n++] = char('0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude);
    if (negative)
        out += '-';
    while (n > 0)
        out += digits[--n];
}

// The common members of an event (objects, arrays, integers, booleans, plain texts)
// written directly; anything else (numbers with a fraction, texts to escape or to
// check as UTF-8) by nlohmann's writer, so the text is byte for byte what it writes.
void writeCompact(const Json &value, std::string &out, nlohmann::detail::serializer<Json> &other)
{
    switch (value.type()) {
    case Json::value_t::object: {
        out += '{';
        bool first = true;
        for (const auto &member : value.get_ref<const Json::object_t &>()) {
            if (!first)
                out += ',';
            first = false;
            if (IsPlainJsonText(member.first)) {
                out += '"';
                out += member.first;
                out += '"';
            } else {
                other.dump(Json(member.first), false, false, 0);
            }
            out += ':';
            writeCompact(member.second, out, other);
        }
        out += '}';
        return;
    }
    case Json::value_t::array: {
        out += '[';
        bool first = true;
        for (const Json &element : value.get_ref<const Json::array_t &>()) {
            if (!first)
                out += ',';
            first = false;
            writeCompact(element, out, other);
        }
        out += ']';
        return;
    }
    case Json::value_t::string: {
        const std::string &text = value.get_ref<const std::string &>();
        if (!IsPlainJsonText(text))
            break;
        out += '"';
        out += text;
        out += '"';
        return;
    }
    case Json::value_t::boolean:
        out += value.get<bool>() ? "true" : "false";
        return;
    case Json::value_t::number_integer:
        appendInteger(out, value.get<std::int64_t>());
        return;
    case Json::value_t::number_unsigned:
        appendInteger(out, value.get<std::uint64_t>());
        return;
    case Json::value_t::null:
        out += "null";
        return;
    default:
        break;
    }
    other.dump(value, false, false, 0);
}

// Runs write(serializer) with the thread's serializer aimed at `out`.
template <typename Write>
void withSerializer(std::string &out, Write &&write)
{
    if (t_writerGone) {
        nlohmann::detail::serializer<Json> own(nlohmann::detail::output_adapter<char, std::string>(out), ' ',
                                               Json::error_handler_t::replace);
        write(own);
        return;
    }
    thread_local ThreadWriter writer;
    nlohmann::detail::serializer<Json> &serializer = writer.current();
    writer.adapter->target = &out;
    write(serializer);
}

} // namespace

bool IsPlainJsonText(std::string_view text)
{
    for (const unsigned char c : text) {
        if (c < 0x20 || c >= 0x80 || c == '"' || c == '\\')
            return false;
    }
    return true;
}

void AppendJsonInteger(std::string &out, std::int64_t value)
{
    appendInteger(out, value);
}

void AppendJsonInteger(std::string &out, std::uint64_t value)
{
    appendInteger(out, value);
}

void AppendJsonText(std::string &out, std::string_view text)
{
    if (IsPlainJsonText(text)) {
        out += '"';
        out += text;
        out += '"';
        return;
    }
    const Json value(std::string(text.data(), text.size()));
    withSerializer(out, [&](nlohmann::detail::serializer<Json> &serializer) { serializer.dump(value, false, false, 0); });
}

void AppendJsonDouble(std::string &out, double value)
{
    const Json number(value);
    withSerializer(out, [&](nlohmann::detail::serializer<Json> &serializer) { serializer.dump(number, false, false, 0); });
}

void DumpJsonTo(const Json &value, std::string &out)
{
    withSerializer(out, [&](nlohmann::detail::serializer<Json> &serializer) { writeCompact(value, out, serializer); });
}

namespace {

struct Spare {
    std::string text;
    bool inUse = false;
};
// An event text and its log entry are alive at the same time; a few more cover
// an entry made while another is being built.
constexpr int kSparesPerThread = 4;
__attribute__((tls_model("initial-exec"))) thread_local Spare t_spares[kSparesPerThread];
// A spare that grew past this is given back rather than kept for the thread.
constexpr size_t kMaxKeptCapacity = 64 * 1024;

} // namespace

ScratchString::ScratchString()
    : m_text(&m_own)
{
    for (Spare &spare : t_spares) {
        if (!spare.inUse) {
            spare.inUse = true;
            m_borrowed = true;
            m_text = &spare.text;
            m_text->clear();
            return;
        }
    }
}

ScratchString::~ScratchString()
{
    if (!m_borrowed)
        return;
    for (Spare &spare : t_spares) {
        if (&spare.text == m_text) {
            if (spare.text.capacity() > kMaxKeptCapacity)
                std::string().swap(spare.text);
            spare.inUse = false;
            return;
        }
    }
}

} // namespace mediabridge
