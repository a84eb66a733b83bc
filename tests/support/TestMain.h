#pragma once
// The shared main of the test programs that need a Qt application. Each runs
// in a sandbox of its own (TestSandbox.h), on the offscreen platform unless
// QT_QPA_PLATFORM says otherwise.
//
// Programs differ in the application they need (a core application for
// processes, a GUI application for fonts, a widget application for windows)
// and in what they set up once it exists. A program that needs other than a
// widget application with nothing set up says so with one object at
// namespace scope in one of its files:
//
//     const nocteva::test::TTestProgram kProgram(nocteva::test::TApplicationKind::Gui, [] { ... });

namespace nocteva::test {

enum class TApplicationKind { Core, Gui, Widgets };

class TTestProgram {
public:
    // SETUP runs once the application exists, before the tests.
    explicit TTestProgram(TApplicationKind application, void (*setup)() = nullptr);
};

} // namespace nocteva::test
