#pragma once

// Shows the user a short message with an OK button and returns when it has
// been acknowledged (or at once when no message can be shown). Window
// thread. Texts are UTF-8; the title may be empty.
class MessagePresenter
{
  public:
    virtual ~MessagePresenter() = default;
    virtual void show(const char* text, const char* title) noexcept = 0;
};
