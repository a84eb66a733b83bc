#pragma once
// The right-hand side of the editor's main window: a scrollable container
// holding the frame of the selected sequence, sized to the canvas times the
// zoom factor. Each frame creates the visual editor of its kind, fills it
// from the sequence and writes the editor's result back when the editor
// reports a change; kinds without a visual editor (pause, particle waves)
// get an empty frame.

#include "apps/editor/visual/VisualEditors.h"

#include <QScrollArea>
#include <QWidget>

#include <cstdint>
#include <memory>

namespace nocteva {

class TdatEditor;
class TScreenSaverSequence;

class TfraSequenceEditor : public QWidget {
public:
    // DATA is told about each change the editor reports.
    explicit TfraSequenceEditor(TdatEditor* Data, QWidget* Parent = nullptr);
    ~TfraSequenceEditor() override;

    // Creates the visual editor and loads it.
    void SetSequence(TScreenSaverSequence* Sequence);
    // The frame's size; the visual editor fills it.
    void SetCanvasSize(QSize Size);
    TScreenSaverSequence* Sequence() const { return FSequence; }
    TBaseEditor* VisualEditor() const { return FEditor; }

    // The canvas in screensaver pixels: the project's screen, or for the
    // flight paths the enlarged canvas.
    virtual std::int32_t EditorWidth() const;
    virtual std::int32_t EditorHeight() const;

    void CenterHorizontally();
    void CenterVertically();
    void DeleteFlightPathPoint();
    bool CanCenterHorizontally() const;
    bool CanCenterVertically() const;
    bool CanDeleteFlightPathPoint() const;

protected:
    virtual TBaseEditor* CreateVisualEditor() { return nullptr; }
    virtual void LoadEditor() {}
    // Subclasses write their values first, then call this: the project is
    // marked modified and the property grid rebuilt at once.
    virtual void StoreEditor();
    // Connects the editor's change report to StoreEditor.
    void StoreOnChange();
    TPoint ScreenSize() const;
    TdatEditor* Data() const { return FData; }

private:
    TdatEditor* FData;
    TScreenSaverSequence* FSequence = nullptr;
    TBaseEditor* FEditor = nullptr; // a child, freed with the frame
};

class TfraSlideSequenceEditor : public TfraSequenceEditor {
public:
    using TfraSequenceEditor::TfraSequenceEditor;

protected:
    TBaseEditor* CreateVisualEditor() override;
    void LoadEditor() override;
    void StoreEditor() override;
};

class TfraEmptyPageSequenceEditor : public TfraSequenceEditor {
public:
    using TfraSequenceEditor::TfraSequenceEditor;

protected:
    TBaseEditor* CreateVisualEditor() override;
    void LoadEditor() override;
};

class TfraLogoSequenceEditor : public TfraSequenceEditor {
public:
    using TfraSequenceEditor::TfraSequenceEditor;
    std::int32_t EditorWidth() const override;
    std::int32_t EditorHeight() const override;

protected:
    TBaseEditor* CreateVisualEditor() override;
    void LoadEditor() override;
    void StoreEditor() override;
};

class TfraFlyingTextSequenceEditor : public TfraSequenceEditor {
public:
    using TfraSequenceEditor::TfraSequenceEditor;
    std::int32_t EditorWidth() const override;
    std::int32_t EditorHeight() const override;

protected:
    TBaseEditor* CreateVisualEditor() override;
    void LoadEditor() override;
    void StoreEditor() override;
};

class TfraScrollTextSequenceEditor : public TfraSequenceEditor {
public:
    using TfraSequenceEditor::TfraSequenceEditor;

protected:
    TBaseEditor* CreateVisualEditor() override;
    void LoadEditor() override;
    void StoreEditor() override;
};

// Measures the movie when it is loaded: its natural size for the box and,
// for a new movie sequence, its length as the duration.
class TfraMovieSequenceEditor : public TfraSequenceEditor {
public:
    using TfraSequenceEditor::TfraSequenceEditor;

protected:
    TBaseEditor* CreateVisualEditor() override;
    void LoadEditor() override;
    void StoreEditor() override;
};

// The frame for the sequence's exact kind.
std::unique_ptr<TfraSequenceEditor> CreateSequenceEditorFrame(const TScreenSaverSequence& Sequence,
                                                              TdatEditor* Data);

class TfraSequenceEditorContainer : public QScrollArea {
public:
    explicit TfraSequenceEditorContainer(QWidget* Parent = nullptr);

    // Frees the frame and builds the one of the current sequence at the
    // zoom, keeping the scroll positions.
    void Rebuild(TdatEditor& Data);
    void Release();
    TfraSequenceEditor* Frame() const { return FFrame; }

protected:
    // Ctrl and the wheel zoom the editor, as the zoom commands do.
    void wheelEvent(QWheelEvent* event) override;

private:
    TfraSequenceEditor* FFrame = nullptr; // owned by the scroll area
    TdatEditor* FData = nullptr;          // of the last rebuild
};

} // namespace nocteva
