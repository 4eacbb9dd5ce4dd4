#pragma once
// A headless game UI for tests: the real root template, status screens and UI manager, plus sample
// screens from tests/ui/fixtures, stepped frame by frame on a virtual clock.
#include "Code/UI/Error.h"
#include "Code/UI/Library/Modals/ModalBase.h"
#include "Code/UI/Library/Modals/TabbedModalBase.h"
#include "Code/UI/Library/Popups/ClosablePopupBase.h"
#include "Code/UI/Library/ScreenPresence.h"
#include "Code/UI/Loading.h"
#include "Code/UI/Modals/ConsentRequiredScreen.h"
#include "Code/UI/Modals/InitModal.h"
#include "Code/UI/UIManager.h"
#include "tests/support/HeadlessUI.h"

#include <memory>
#include <string>
#include <vector>

namespace Tests {

// Records its hooks and the taps on its button. Given a screen class name, it stands in for that
// screen in the manager's on-screen checks.
class SampleModal : public Code::UI::Library::Modals::ModalBase {
public:
    explicit SampleModal(std::string standsFor = "") : _standsFor(std::move(standsFor)) {}
    int Added = 0, Removed = 0, Taps = 0;

protected:
    void OnAdded() override {
        ++Added;
        Instance()->Q<Engine::UI::Button>("ModalButton")->Clicked.Add([this] { ++Taps; });
        if (!_standsFor.empty())
            Code::UI::Library::ScreenPresence::Set(_standsFor, true);
    }
    void OnRemoved() override {
        ++Removed;
        if (!_standsFor.empty())
            Code::UI::Library::ScreenPresence::Set(_standsFor, false);
    }

private:
    std::string _standsFor;
};

class SamplePopup : public Code::UI::Library::Popups::ClosablePopupBase {
public:
    explicit SamplePopup(std::string standsFor = "") : _standsFor(std::move(standsFor)) {}
    int Added = 0, Removed = 0, Actions = 0;

protected:
    void OnAdded() override {
        ClosablePopupBase::OnAdded();
        ++Added;
        Instance()->Q<Engine::UI::Button>("ActionButton")->Clicked.Add([this] { ++Actions; });
        if (!_standsFor.empty())
            Code::UI::Library::ScreenPresence::Set(_standsFor, true);
    }
    void OnRemoved() override {
        ClosablePopupBase::OnRemoved();
        ++Removed;
        if (!_standsFor.empty())
            Code::UI::Library::ScreenPresence::Set(_standsFor, false);
    }

private:
    std::string _standsFor;
};

struct CountingParameters : Code::UI::Library::Popups::PopupParameters {
    explicit CountingParameters(int v) : Value(v) {}
    int Value;
};

class SampleTabs : public Code::UI::Library::Modals::TabbedModalBase {
public:
    using TabbedModalBase::ShowTab;
};

class SamplePage : public Code::UI::Library::Modals::TabContent {
public:
    int Added = 0, Removed = 0;

protected:
    void OnAdded() override { ++Added; }
    void OnRemoved() override { ++Removed; }
};

class UITestScene : public HeadlessUI {
public:
    explicit UITestScene(bool registerHintModal = true);

    // A pointer press and release at the centre of the displayed element named name.
    void TapCentreOf(const std::string& name);
    void TapAt(float x, float y);
    Engine::UI::VisualElement& Container(const char* name) { return *Manager->Root()->Q(name); }

    Engine::UI::UIAssets Fixtures;
    SampleModal* Modal = nullptr;
    SampleModal* OtherModal = nullptr;
    SamplePopup* Popup = nullptr;
    SamplePopup* SecondPopup = nullptr;
    SamplePopup* PlainPopup = nullptr; // background without spinner
    // Stand-ins registered under the names the manager's own handlers ask for.
    SamplePopup* Terms = nullptr;
    SamplePopup* WelcomeBack = nullptr;
    SamplePopup* NewPuzzle = nullptr;
    SampleTabs* Tabs = nullptr;
    SamplePage* PageToday = nullptr;
    SamplePage* PageRanks = nullptr;
    SamplePage* PageHelp = nullptr;
    Code::UI::Modals::InitModal* Init = nullptr;
    Code::UI::Modals::ConsentRequiredScreen* ConsentRequired = nullptr;
    Code::UI::Loading* LoadingScreen = nullptr;
    Code::UI::Error* ErrorScreen = nullptr;
    Code::UI::UIManager* Manager = nullptr;
};

} // namespace Tests
