// The byte layout of a sequence with Duration 5000 and Name "Intro": 269
// bytes, exactly as projects of every version store it.

#include "core/model/Sequences.h"
#include "core/persistence/StreamPropertyBag.h"
#include "core/platform/Streams.h"

#include <gtest/gtest.h>

using namespace nocteva;

namespace {

std::string Hex(const std::string& spaced)
{
    std::string bytes;
    for (std::size_t i = 0; i < spaced.size();) {
        if (spaced[i] == ' ' || spaced[i] == '\n') {
            ++i;
            continue;
        }
        bytes += static_cast<char>(std::stoi(spaced.substr(i, 2), nullptr, 16));
        i += 2;
    }
    return bytes;
}

const std::string kIntro = Hex(
    "00 00 00 00 09 00 00 00 43 6C 61 73 73 49 6E 66 6F 50 00 00 00 00 00 00 00"
    "02 00 00 00 05 00 00 00 49 73 4E 49 4C 00 00 00 00"
    "01 00 00 00 09 00 00 00 43 6C 61 73 73 4E 61 6D 65 09 00 00 00 54 53 65 71 75 65 6E 63 65"
    "02 00 00 00 0D 00 00 00 50 72 6F 70 65 72 74 79 43 6F 75 6E 74 02 00 00 00"
    "00 00 00 00 0A 00 00 00 50 72 6F 70 65 72 74 69 65 73 7B 00 00 00 00 00 00 00"
    "00 00 00 00 08 00 00 00 44 75 72 61 74 69 6F 6E 29 00 00 00 00 00 00 00"
    "02 00 00 00 04 00 00 00 54 79 70 65 01 00 00 00"
    "02 00 00 00 05 00 00 00 56 61 6C 75 65 88 13 00 00"
    "00 00 00 00 04 00 00 00 4E 61 6D 65 2E 00 00 00 00 00 00 00"
    "02 00 00 00 04 00 00 00 54 79 70 65 0A 00 00 00"
    "01 00 00 00 05 00 00 00 56 61 6C 75 65 05 00 00 00 49 6E 74 72 6F"
    "00 00 00 00 0F 00 00 00 49 6E 6E 65 72 50 72 6F 70 65 72 74 69 65 73 08 00 00 00 00 00 00 00");

} // namespace

TEST(WorkedLayout, SequenceIsWrittenByteForByteAndReadBack)
{
    RegisterReflectionObjectsClasses();
    RegisterSequenceClasses();
    ASSERT_EQ(kIntro.size(), 269u);

    TSequence intro;
    intro.SetDuration(5000);
    intro.SetName("Intro");
    TMemoryStream stream;
    intro.SaveToStream(stream);
    ASSERT_EQ(stream.Size(), 269);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(stream.Memory()), 269), kIntro);

    TMemoryStream in(kIntro.data(), 269);
    TSequence back;
    ASSERT_TRUE(back.LoadFromStream(in));
    EXPECT_EQ(back.Duration(), 5000);
    EXPECT_EQ(back.Name(), "Intro");
    EXPECT_EQ(in.Position(), 269);

    // Created by class name when no object is given.
    in.SetPosition(0);
    std::unique_ptr<TReflectivePersistent> made;
    TStreamPropertyBag bag(in);
    ASSERT_TRUE(bag.ReadObject(made, {}));
    ASSERT_NE(dynamic_cast<TSequence*>(made.get()), nullptr);
    EXPECT_EQ(static_cast<TSequence*>(made.get())->Name(), "Intro");
}

TEST(WorkedLayout, SequenceListKeepsOnlySequences)
{
    RegisterReflectionObjectsClasses();
    RegisterSequenceClasses();
    // A list whose data names a non-sequence and an absent item between two
    // sequences: only the sequences enter the list.
    TReflectiveObjectList raw;
    auto a = std::make_unique<TSequence>();
    a->SetName("A");
    raw.Add(std::move(a));
    raw.Add(std::make_unique<TReflectiveObjectList>());
    raw.Add(nullptr);
    auto b = std::make_unique<TSequence>();
    b->SetName("B");
    raw.Add(std::move(b));
    TMemoryStream stream;
    TStreamPropertyBag writer(stream);
    writer.WriteObject(&raw, {});
    // Read into a sequence list under a forgiving handler (the stored class
    // name differs, which is reported and passed over).
    std::string bytes(reinterpret_cast<const char*>(stream.Memory()), stream.Bytes().size());
    TSequenceList list;
    TMemoryStream in(bytes.data(), static_cast<std::int64_t>(bytes.size()));
    TStreamPropertyBag reader(in);
    ASSERT_TRUE(reader.ReadObject(list, [](TPropertyBag&, std::uint8_t, const std::string&) {}));
    ASSERT_EQ(list.Count(), 2);
    EXPECT_EQ(list.Items(0)->Name(), "A");
    EXPECT_EQ(list.Items(1)->Name(), "B");
}
