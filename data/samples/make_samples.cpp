// Writes the sample files that ship with the tool, made with the real
// persistence code so that they always match what the programs write.

#include "core/model/Sequences.h"

#include <cstdio>
#include <string>

using namespace nocteva;

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_samples DIR\n");
        return 2;
    }
    RegisterReflectionObjectsClasses();
    RegisterSequenceClasses();
    TSequenceList timeline;
    const struct {
        const char* name;
        int duration;
    } sequences[] = {{"Intro", 5000}, {"Grüße aus dem Süden", 8000}, {"Abspann – Ende", 3000}};
    for (const auto& s : sequences) {
        auto sequence = std::make_unique<TSequence>();
        sequence->SetName(s.name);
        sequence->SetDuration(s.duration);
        timeline.Add(std::move(sequence));
    }
    timeline.SaveToFile(std::string(argv[1]) + "/Timeline.psc");
    return 0;
}
