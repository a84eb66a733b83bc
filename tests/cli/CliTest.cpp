// The nocteva executable: command dispatch, help, and `dump` on files.

#include "tests/support/ByteFormatBuilder.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QByteArray>
#include <QFile>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>

using nocteva::test::TByteBuilder;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::Not;
using ::testing::StartsWith;

namespace {

struct TRun {
    int ExitCode = -1;
    std::string Out;
    std::string Err;
};

TRun RunCli(const QStringList& args)
{
    QProcess process;
    process.start(QStringLiteral(NOCTEVA_CLI_PATH), args);
    EXPECT_TRUE(process.waitForFinished(30000));
    EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
    return {process.exitCode(), process.readAllStandardOutput().toStdString(),
            process.readAllStandardError().toStdString()};
}

class CliTest : public ::testing::Test {
protected:
    QString Write(const QString& name, const std::string& bytes)
    {
        const QString path = FDir.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes.data(), static_cast<qint64>(bytes.size()));
        return path;
    }

    QTemporaryDir FDir;
};

} // namespace

TEST_F(CliTest, HelpListsTheCommands)
{
    const TRun help = RunCli({"--help"});
    EXPECT_EQ(help.ExitCode, 0);
    EXPECT_THAT(help.Out, StartsWith("Usage: nocteva COMMAND"));
    EXPECT_THAT(help.Out, HasSubstr("\n  dump  "));
    EXPECT_THAT(help.Err, IsEmpty());

    // Without arguments the same list goes to stderr, and the call fails.
    const TRun bare = RunCli({});
    EXPECT_EQ(bare.ExitCode, 2);
    EXPECT_EQ(bare.Err, help.Out);
    EXPECT_THAT(bare.Out, IsEmpty());
}

TEST_F(CliTest, EveryCommandHasHelp)
{
    for (const QStringList& args : {QStringList{"dump", "--help"}, QStringList{"dump", "x", "-h"},
                                    QStringList{"help", "dump"}}) {
        const TRun r = RunCli(args);
        EXPECT_EQ(r.ExitCode, 0);
        EXPECT_THAT(r.Out, StartsWith("Usage: nocteva dump FILE\n"));
    }
}

TEST_F(CliTest, BadArgumentsFailWithAMessage)
{
    struct TCase {
        QStringList Args;
        int ExitCode;
        const char* Message;
    };
    const TCase cases[] = {
        {{"frobnicate"}, 2, "nocteva: unknown command \"frobnicate\""},
        {{"dump"}, 2, "nocteva dump: no file given"},
        {{"dump", "a", "b"}, 2, "nocteva dump: one file at a time"},
        {{"dump", "--bogus", "a"}, 2, "nocteva dump: unknown option \"--bogus\""},
        {{"dump", "/nonexistent/file.psc"}, 1, "nocteva dump: /nonexistent/file.psc: no such file"},
        {{"dump", "/"}, 1, "nocteva dump: /: not a regular file"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Args.join(' ').toStdString());
        const TRun r = RunCli(c.Args);
        EXPECT_EQ(r.ExitCode, c.ExitCode);
        EXPECT_THAT(r.Err, StartsWith(c.Message));
        EXPECT_THAT(r.Out, IsEmpty());
    }
}

TEST_F(CliTest, DumpPrintsTheTreeOfAByteFormatFile)
{
    const QString path = Write("intro.psc", nocteva::test::WorkedSequenceBytes());
    const TRun r = RunCli({"dump", path});
    EXPECT_EQ(r.ExitCode, 0) << r.Err;
    EXPECT_THAT(r.Err, IsEmpty());
    EXPECT_THAT(r.Out, StartsWith(path.toStdString() + ": byte-format data, 269 bytes\n"
                                                       "       0  object 1\n"
                                                       "       0    block \"ClassInfo\" size 80\n"));
    EXPECT_THAT(r.Out, HasSubstr("     216        string \"Value\" = \"Intro\"\n"
                                 "     238    block \"InnerProperties\" size 8 (empty)\n"
                                 "1 object\n"));
}

TEST_F(CliTest, DumpFindsTheDataOfAProgramFile)
{
    const std::string program(1000, '\x90');
    const QString path = Write("Night.scr", TByteBuilder()
                                                .Raw(program)
                                                .Raw(nocteva::test::WorkedSequenceBytes())
                                                .Raw(nocteva::test::WorkedSequenceBytes())
                                                .Trailer(1000)
                                                .Bytes());
    const TRun r = RunCli({"dump", path});
    EXPECT_EQ(r.ExitCode, 0) << r.Err;
    EXPECT_THAT(r.Out, StartsWith(path.toStdString() +
                                  ": program file with application data: program part 1000 bytes, "
                                  "data at offsets 1000 to 1538 (538 bytes)\n"
                                  "    1000  object 1\n"));
    EXPECT_THAT(r.Out, HasSubstr("    1269  object 2\n"));
    EXPECT_THAT(r.Out, HasSubstr("\n2 objects\n"));
}

TEST_F(CliTest, DumpReportsDamageAfterWhatItCouldRead)
{
    const QString path = Write("cut.psc", nocteva::test::WorkedSequenceBytes().substr(0, 150));
    const TRun r = RunCli({"dump", path});
    EXPECT_EQ(r.ExitCode, 1);
    EXPECT_THAT(r.Out, HasSubstr("      25      binary \"IsNIL\" 4 bytes = 0 (object exists)\n"));
    EXPECT_EQ(r.Err, "nocteva dump: " + path.toStdString() +
                         ": damaged data at byte offset 115: block \"Properties\" of size 123 runs past the end "
                         "of the data at offset 150\n");
    EXPECT_THAT(r.Out, Not(HasSubstr("object\n")));
}

TEST_F(CliTest, DumpRefusesEmptyAndForeignFiles)
{
    TRun r = RunCli({"dump", Write("empty.psc", "")});
    EXPECT_EQ(r.ExitCode, 1);
    EXPECT_THAT(r.Err, HasSubstr(": the file is empty\n"));

    r = RunCli({"dump", Write("picture.png", "\x89PNG\r\n\x1A\n and the rest of a picture")});
    EXPECT_EQ(r.ExitCode, 1);
    EXPECT_THAT(r.Err, HasSubstr(": damaged data at byte offset 0: expected block \"ClassInfo\""));
}
