#pragma once
// ConsentDialogHost: the scene component that lends the game's UI document to the consent client, so
// its dialogs are drawn above the game's tree for as long as the component lives.
#include "Engine/Core/Component.h"
#include "Engine/UI/UIDocument.h"

namespace Sdk::Consent {

class ConsentDialogHost : public Engine::Component {
public:
    explicit ConsentDialogHost(Engine::UI::UIDocument& document) : _document(document) {}

protected:
    void Awake() override;
    void OnDestroy() override;

private:
    Engine::UI::UIDocument& _document;
};

} // namespace Sdk::Consent
