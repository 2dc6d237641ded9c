/*
 * Turns counted steps into a fraction for the listener; subProgress lends out the coming steps
 * without counting them, so advanceBy must still follow.
 */
#include <miravel/utils/ProgressStepper.h>

#include <algorithm>

namespace MIRAVEL::utils {

namespace {

double fraction(int step, int total)
{
    // A total of zero counts as finished.
    return total > 0 ? double(step) / double(total) : 1.0;
}

} // namespace

void ProgressStepper::advanceBy(int steps)
{
    m_current = std::min(m_current + steps, m_total);
    if (m_listener)
        m_listener->setProgress(fraction(m_current, m_total));
}

std::unique_ptr<SubProgressListenerProxy> ProgressStepper::subProgress(int steps) const
{
    if (!m_listener)
        return nullptr;
    // At step 4 of 10, three steps make a slice from 0.4 to 0.7.
    return std::make_unique<SubProgressListenerProxy>(m_listener, fraction(m_current, m_total),
        fraction(std::min(m_current + steps, m_total), m_total));
}

} // namespace MIRAVEL::utils
