#include <Viewer/Control/BatchClock.h>

#include <chrono>

namespace Vistrel::Viewer::Control {

namespace {

/// Asked once per listed entry: a steady clock answers without the system
/// calls a processor-time timer makes for times nobody reads here.
class WallClock final : public BatchClock {
public:
    double elapsedMilliseconds() const override
    {
        return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - m_start)
            .count();
    }
    void restart() override { m_start = std::chrono::steady_clock::now(); }

private:
    std::chrono::steady_clock::time_point m_start = std::chrono::steady_clock::now();
};

} // namespace

std::shared_ptr<BatchClock> startWallClock()
{
    return std::make_shared<WallClock>();
}

} // namespace Vistrel::Viewer::Control
