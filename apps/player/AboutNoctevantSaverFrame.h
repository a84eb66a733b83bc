#pragma once
// The player's about frame: the about text of the screensaver with the list
// of open-source components, and the product's logo.

#include "apps/shared/AboutFrame.h"

namespace nocteva {

class TfraAboutNoctevantSaver : public TfraAbout {
public:
    explicit TfraAboutNoctevantSaver(QWidget* parent = nullptr);
};

} // namespace nocteva
