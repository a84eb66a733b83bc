#include "core/platform/Exceptions.h"
#include "core/platform/Streams.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>

using namespace nocteva;

TEST(Streams, MemoryStreamReadsWritesAndSeeks)
{
    TMemoryStream m;
    m.WriteBuffer("hello", 5);
    m.Seek(8, TSeekOrigin::soCurrent);
    m.WriteBuffer("!", 1); // the gap is filled with zeros
    EXPECT_EQ(m.Size(), 14);
    m.SetPosition(0);
    char buf[14];
    m.ReadBuffer(buf, 14);
    EXPECT_EQ(std::string(buf, 14), std::string("hello\0\0\0\0\0\0\0\0!", 14));
    EXPECT_EQ(m.Read(buf, 1), 0);
    m.SetPosition(10);
    try {
        m.ReadBuffer(buf, 5);
        ADD_FAILURE();
    } catch (const EReadError& e) {
        EXPECT_STREQ(e.what(), "Stream read error");
    }
}

TEST(Streams, FileStreamCreatesOpensAndCopiesInBlocks)
{
    const auto dir = std::filesystem::temp_directory_path() / ("nocteva-streams-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const std::string name = (dir / "data.bin").string();
    std::string payload(200000, '\0');
    for (std::size_t i = 0; i < payload.size(); ++i)
        payload[i] = static_cast<char>(i % 251);
    {
        TFileStream f(name, fmCreate);
        TMemoryStream src(payload.data(), static_cast<std::int64_t>(payload.size()));
        EXPECT_EQ(f.CopyFrom(src, 0), static_cast<std::int64_t>(payload.size()));
    }
    {
        TFileStream f(name, fmOpenReadWrite);
        EXPECT_EQ(f.Size(), 200000);
        f.SetSize(100);
        EXPECT_EQ(f.Size(), 100);
    }
    TMemoryStream back;
    back.LoadFromFile(name);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(back.Memory()), 100), payload.substr(0, 100));

    try {
        TFileStream missing((dir / "missing.bin").string(), fmOpenRead);
        ADD_FAILURE();
    } catch (const EFOpenError& e) {
        EXPECT_EQ(std::string(e.what()).rfind("Cannot open file \"" + (dir / "missing.bin").string() + "\". ", 0), 0u);
    }
    EXPECT_THROW(TFileStream((dir / "no" / "such" / "x").string(), fmCreate), EFCreateError);
    EXPECT_THROW(TFileStream(dir.string(), fmOpenRead), EFOpenError);
    std::filesystem::remove_all(dir);
}
