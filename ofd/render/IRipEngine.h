// The render engine's interface: draw a render context (CRipContext) onto
// its device. CreateRipEngine makes the engine; see CRipEngine.h for what
// it draws and in which order.
#pragma once

#include <memory>

namespace XK {

class CRipContext;
class RenderDevice;
class RipOptions;

class IRipEngine {
public:
    virtual ~IRipEngine() = default;
    // Takes the context (dropping one held from an earlier call) and draws
    // it on the calling thread. False for a null context.
    virtual bool Render(std::unique_ptr<CRipContext> context) = 0;
    // Hand the context's options or device to the caller; what is detached
    // is no longer destroyed with the engine.
    virtual std::unique_ptr<RipOptions> DetachOptions() = 0;
    virtual std::unique_ptr<RenderDevice> DetachDevice() = 0;
};

std::unique_ptr<IRipEngine> CreateRipEngine();

}  // namespace XK
