#include "gui/DesktopMessages.h"

#include <new>

namespace
{
// Placeholder until the desktop messages land: nothing is shown.
class SilentMessages : public MessagePresenter
{
  public:
    void show(const char*, const char*) noexcept override {}
};
} // namespace

std::unique_ptr<MessagePresenter> createDesktopMessagePresenter(void*) noexcept
{
    return std::unique_ptr<MessagePresenter>(new (std::nothrow) SilentMessages);
}
