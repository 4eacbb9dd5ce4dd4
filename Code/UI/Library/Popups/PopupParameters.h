#pragma once
// Arguments handed to a popup when it is shown. Made by the requester, kept by the popup; screens
// that need arguments derive their own.
namespace Code::UI::Library::Popups {

class PopupParameters {
public:
    virtual ~PopupParameters() = default;
};

} // namespace Code::UI::Library::Popups
