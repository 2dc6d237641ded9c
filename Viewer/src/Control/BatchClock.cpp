#include <Viewer/Control/BatchClock.h>

#include <Libraries/Basics/ElapsedTime.h>

#include <boost/timer/timer.hpp>

namespace Vistrel::Viewer::Control {

namespace {

class WallClock final : public BatchClock {
public:
    double elapsedMilliseconds() const override
    {
        return Libraries::Basics::elapsedMilliseconds(m_timer);
    }
    void restart() override { m_timer.start(); }

private:
    boost::timer::cpu_timer m_timer;
};

} // namespace

std::shared_ptr<BatchClock> startWallClock()
{
    return std::make_shared<WallClock>();
}

} // namespace Vistrel::Viewer::Control
