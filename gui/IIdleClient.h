#pragma once

// Something the frame serves on each idle call while it is registered (a
// file selector waiting for its dialog process).
class IIdleClient
{
  public:
    virtual void onIdle() = 0;
    // The frame is closing: stop and forget it (no more onIdle calls).
    virtual void onFrameClosing() = 0;

  protected:
    ~IIdleClient() = default;
};
