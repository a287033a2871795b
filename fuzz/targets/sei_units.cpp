// SEI units of an H.264 stream as the player's SEI reader reads them: one
// access unit in either framing (start codes, or size fields of each width a
// container may declare), or one SEI unit alone. The bytes come from whoever
// made the stream; a broken unit yields what was readable before it.

#include "fuzzapp.h"
#include "fuzzinput.h"
#include "fuzztarget.h"

#include "seiunitparser.h"

int LLVMFuzzerInitialize(int *, char ***)
{
    FuzzApp::start(TAMSO_FUZZ_TARGET, FuzzApp::Kind::Core);
    return 0;
}

int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FuzzInput input(data, size);
    // 0: start codes; 1 to 5: size fields of 0 to 4 bytes (0 is refused); 6: one unit.
    const int framing = input.takeChoice(7);
    const QByteArray bytes = input.takeRest();
    const auto *unit = reinterpret_cast<const uint8_t *>(bytes.constData());
    const size_t length = size_t(bytes.size());

    QList<QByteArray> texts;
    if (framing == 0)
        texts = SeiUnitParser::textsInAccessUnit(unit, length, SeiUnitParser::Framing::AnnexB);
    else if (framing <= 5)
        texts = SeiUnitParser::textsInAccessUnit(unit, length, SeiUnitParser::Framing::LengthPrefixed, framing - 1);
    else
        texts = SeiUnitParser::textsInSeiNal(unit, length);

    qsizetype total = 0;
    for (const QByteArray &text : texts) {
        FUZZ_CHECK(!text.isEmpty(), "an empty message was read");
        total += text.size();
    }
    FUZZ_CHECK(total <= qsizetype(length), "more message bytes than the unit holds");

    const QByteArray plain = SeiUnitParser::unescape(unit, length);
    FUZZ_CHECK(plain.size() <= bytes.size(), "unescaping grew the bytes");
    return 0;
}
