#include "tests/support/ScratchFolder.h"
#include "core/platform/Exceptions.h"
#include "core/platform/Streams.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <memory>

using namespace nocteva;
using nocteva::test::TScratchFolder;

namespace {

// size bytes following byte i = i * step + offset.
std::string Patterned(std::size_t size, unsigned step, unsigned offset)
{
    std::string bytes(size, '\0');
    for (std::size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<char>(i * step + offset);
    return bytes;
}

} // namespace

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
    const TScratchFolder scratch("streams");
    const auto& dir = scratch.Path;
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
}

// A file stream that gathers writes must read, size and store exactly what a
// memory stream given the same calls holds, whatever the order of writes,
// seeks into and out of the gathered bytes, copies, reads and size changes.
TEST(Streams, GatheringFileStreamBehavesLikeAMemoryStream)
{
    const TScratchFolder scratch("gather");
    const auto& dir = scratch.Path;
    const std::string source = Patterned(5000, 7, 3);
    {
        TFileStream sourceFile((dir / "source.bin").string(), fmCreate);
        sourceFile.WriteBuffer(source.data(), static_cast<std::int64_t>(source.size()));
    }
    std::uint32_t seed = 12345;
    auto random = [&](std::uint32_t n) {
        seed = seed * 1664525u + 1013904223u;
        return static_cast<std::int64_t>((seed >> 8) % n);
    };
    for (int run = 0; run < 40; ++run) {
        TMemoryStream model;
        TFileStream file((dir / "data.bin").string(), fmCreate);
        file.SetWriteBuffer(64);
        TFileStream sourceFile((dir / "source.bin").string(), fmOpenRead);
        // Odd runs copy small pieces from the source's read-ahead buffer by
        // reference, across refills of a buffer smaller than the source.
        const bool borrow = run % 2 == 1;
        if (borrow) {
            file.SetCopyFromReadAhead(true);
            sourceFile.SetReadAhead(100 + random(300));
        }
        for (int step = 0; step < 400; ++step) {
            SCOPED_TRACE("run " + std::to_string(run) + " step " + std::to_string(step));
            const std::int64_t size = model.Size();
            switch (random(9)) {
            case 0:
            case 1: { // small and large writes
                const std::int64_t n = random(4) == 0 ? 64 + random(100) : random(40);
                const std::int64_t at = random(4000);
                model.WriteBuffer(source.data() + at, n);
                file.WriteBuffer(source.data() + at, n);
                break;
            }
            case 2: { // seeks inside, behind and past the data, and a few bytes back
                std::int64_t to = random(static_cast<std::uint32_t>(size + 20));
                if (random(2) == 0)
                    to = std::max<std::int64_t>(0, model.Position() - random(40));
                EXPECT_EQ(file.Seek(to, TSeekOrigin::soBeginning), model.Seek(to, TSeekOrigin::soBeginning));
                break;
            }
            case 8: { // a trailer written ahead and then written over, as appended data does it
                const std::int64_t at = model.Position();
                model.WriteBuffer("TRAILER-16-BYTES", 16);
                file.WriteBuffer("TRAILER-16-BYTES", 16);
                model.SetPosition(at);
                file.SetPosition(at);
                break;
            }
            case 3: { // copies from memory (gathered) and from a file (by the system)
                const std::int64_t n = random(3) == 0 ? 33 + random(200) : random(32);
                std::int64_t at = random(4000);
                if (borrow && random(2) == 0 && sourceFile.Position() + n <= 5000)
                    at = sourceFile.Position(); // walking on through the source

                TMemoryStream from(source.data(), static_cast<std::int64_t>(source.size()));
                from.SetPosition(at);
                model.CopyBytesFrom(from, n);
                sourceFile.SetPosition(at);
                file.CopyBytesFrom(sourceFile, n);
                break;
            }
            case 4: { // reads see every byte written before them
                const std::int64_t at = random(static_cast<std::uint32_t>(size + 1));
                const std::int64_t n = random(100);
                model.SetPosition(at);
                file.SetPosition(at);
                std::string a(static_cast<std::size_t>(n), '\0'), b(static_cast<std::size_t>(n), '\0');
                const std::int64_t got = model.Read(a.data(), n);
                EXPECT_EQ(file.Read(b.data(), n), got);
                EXPECT_EQ(a.substr(0, static_cast<std::size_t>(got)), b.substr(0, static_cast<std::size_t>(got)));
                break;
            }
            case 5:
                EXPECT_EQ(file.Size(), size);
                break;
            case 6:
                if (random(4) == 0) {
                    const std::int64_t to = random(static_cast<std::uint32_t>(size + 50));
                    model.SetSize(to);
                    file.SetSize(to);
                    // Where the position goes on shrinking is each stream's own.
                    model.SetPosition(0);
                    file.SetPosition(0);
                }
                break;
            default:
                EXPECT_EQ(file.Seek(0, TSeekOrigin::soEnd), model.Seek(0, TSeekOrigin::soEnd));
                break;
            }
            ASSERT_EQ(file.Position(), model.Position());
        }
        file.Flush();
        TMemoryStream back;
        back.LoadFromFile((dir / "data.bin").string());
        ASSERT_EQ(back.Bytes(), model.Bytes()) << "run " << run;
    }
}

// Gathered bytes that cannot be written are an error when flushed, not lost
// in silence; closing without flushing does not throw.
TEST(Streams, GatheredWritesThatFailAreReportedByFlush)
{
    if (!std::filesystem::exists("/dev/full"))
        GTEST_SKIP() << "no /dev/full here";
    TFileStream full("/dev/full", fmOpenWrite);
    full.SetWriteBuffer(1024);
    full.WriteBuffer("data", 4);
    try {
        full.Flush();
        ADD_FAILURE() << "the write to a full device succeeded";
    } catch (const EWriteError& e) {
        // The designed message, and the system's reason beside it.
        EXPECT_STREQ(e.what(), "Stream write error");
        EXPECT_EQ(e.Cause(), "no space left on device");
    }
    full.WriteBuffer("more", 4);
}

// Copies held by reference into another stream's read-ahead buffer reach the
// file whichever stream goes first, with two streams taking turns at one
// source; a write that fails is reported by the borrower's next flush even
// when it happened as the source read on or went away.
TEST(Streams, CopiesFromReadAheadReachTheFileWhicheverStreamGoesFirst)
{
    const TScratchFolder scratch("lend");
    const auto& dir = scratch.Path;
    const std::string source = Patterned(3000, 13, 1);
    TMemoryStream(source.data(), 3000).SaveToFile((dir / "source.bin").string());
    auto contents = [&](const char* name) {
        TMemoryStream m;
        m.LoadFromFile((dir / name).string());
        return std::string(m.Bytes().begin(), m.Bytes().end());
    };
    {
        auto lender = std::make_unique<TFileStream>((dir / "source.bin").string(), fmOpenRead);
        lender->SetReadAhead(1000);
        TFileStream a((dir / "a.bin").string(), fmCreate), b((dir / "b.bin").string(), fmCreate);
        for (TFileStream* f : {&a, &b}) {
            f->SetWriteBuffer(512);
            f->SetCopyFromReadAhead(true);
        }
        // a takes 0..99, 200..299, ...; b the hundreds between.
        for (int i = 0; i < 30; ++i)
            (i % 2 ? b : a).CopyBytesFrom(*lender, 100);
        EXPECT_EQ(a.Size(), 1500);
        lender.reset();
        a.Flush();
    }
    std::string a, b;
    for (int i = 0; i < 30; ++i)
        (i % 2 ? b : a) += source.substr(static_cast<std::size_t>(i) * 100, 100);
    EXPECT_EQ(contents("a.bin"), a);
    EXPECT_EQ(contents("b.bin"), b);

    // Writes over held pieces and over our own bytes between them: a header
    // written over across the copy behind it, a trailer partly copied over.
    {
        TFileStream lender((dir / "source.bin").string(), fmOpenRead);
        lender.SetReadAhead(1000);
        TFileStream c((dir / "c.bin").string(), fmCreate);
        c.SetWriteBuffer(512);
        c.SetCopyFromReadAhead(true);
        c.WriteBuffer("HDR", 3);
        c.CopyBytesFrom(lender, 100);
        c.SetPosition(1);
        c.WriteBuffer("0123456789", 10);
        c.SetPosition(103);
        c.WriteBuffer("TRL", 3);
        c.SetPosition(103);
        c.CopyBytesFrom(lender, 2);
        EXPECT_EQ(c.Size(), 106);
        c.Flush();
    }
    EXPECT_EQ(contents("c.bin"), "H0123456789" + source.substr(8, 92) + source.substr(100, 2) + "L");

    if (std::filesystem::exists("/dev/full")) {
        TFileStream full("/dev/full", fmOpenWrite);
        full.SetWriteBuffer(512);
        full.SetCopyFromReadAhead(true);
        {
            TFileStream lender((dir / "source.bin").string(), fmOpenRead);
            lender.SetReadAhead(1000);
            full.CopyBytesFrom(lender, 200);
        }
        EXPECT_THROW(full.Flush(), EWriteError);
        EXPECT_NO_THROW(full.Flush()); // reported once
    }
}
