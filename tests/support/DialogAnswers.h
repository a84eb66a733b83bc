#pragma once
// Message boxes and input boxes answered by a test: every box shown is noted
// ("caption: text" and its flags) and answered from a queue (OK when it is
// empty); an input box confirms InputAnswer unless that is empty. The
// previous presenter comes back when the object goes.

#include "core/platform/Dialogs.h"

#include <string>
#include <vector>

namespace nocteva::test {

class TDialogAnswers {
public:
    TDialogAnswers()
    {
        FPrevious = SetDialogPresenter({[this](const std::string& caption, const std::string& text, unsigned flags) {
                                            Messages.push_back(caption + ": " + text);
                                            Flags.push_back(flags);
                                            if (Answers.empty())
                                                return idOK;
                                            const int answer = Answers.front();
                                            Answers.erase(Answers.begin());
                                            return answer;
                                        },
                                        [this](const std::string&, const std::string&, std::string& value) {
                                            if (InputAnswer.empty())
                                                return false;
                                            value = InputAnswer;
                                            return true;
                                        }});
    }
    ~TDialogAnswers() { SetDialogPresenter(FPrevious); }
    TDialogAnswers(const TDialogAnswers&) = delete;
    TDialogAnswers& operator=(const TDialogAnswers&) = delete;

    std::vector<int> Answers;          // the buttons to press, in order
    std::vector<std::string> Messages; // "caption: text" of every box shown
    std::vector<unsigned> Flags;       // their flags
    std::string InputAnswer;

private:
    TDialogPresenter FPrevious;
};

} // namespace nocteva::test
