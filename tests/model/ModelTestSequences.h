#pragma once
// A small sequence kind that uses media, a font and a transition, so the
// project's questions can be tested before the real sequence kinds exist.

#include "core/model/Sequences.h"

#include <string>

namespace nocteva::testing_model {

class TUsingSequence : public TSequence {
    NOCTEVA_REFLECTIVE_CLASS(TUsingSequence)
public:
    std::int32_t MediaID = 0;
    std::int32_t MusicMediaID = 0;
    std::string Font;               // a text sequence when not empty
    std::int32_t Transition = 0;    // duration of the transition in front

    int MediaUseCount(std::int32_t id) const override
    {
        return (MediaID == id ? 1 : 0) + (MusicMediaID == id ? 1 : 0);
    }
    bool IsTextSequence() const override { return !Font.empty(); }
    std::string FontName() const override { return Font; }
    std::int32_t TransitionDuration() const override { return Transition; }
};

inline const TReflectiveClass& TUsingSequence::StaticClass()
{
    using namespace published;
    static const TReflectiveClass cls = TReflectiveClass::Make<TUsingSequence, TSequence>(
        "TUsingSequence", {
                              Integer("MediaID", &TUsingSequence::MediaID),
                              Integer("MusicMediaID", &TUsingSequence::MusicMediaID),
                              String("Font", &TUsingSequence::Font),
                              Integer("Transition", &TUsingSequence::Transition),
                          });
    return cls;
}

} // namespace nocteva::testing_model
