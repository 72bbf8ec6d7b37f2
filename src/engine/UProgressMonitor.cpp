/*
 * Computes the bar, percentage and counts-with-time texts of a progress display and hands each to
 * the optional display as it changes. SetMax fixes the total, or with -1 marks it unknown;
 * Progress updates everything at multiples of Step, SetPosition sets the final position, and Reset
 * clears the bar and the three labels.
 */
#include "UProgressMonitor.h"

#include "UStringUtils.h"
#include "UValueTextHelpers.h"

#include <algorithm>
#include <cstdio>

void TGUIProgressMonitor::showBar()
{
    if (m_display)
        m_display->ShowBar(m_barMaximum, m_barPosition);
}

void TGUIProgressMonitor::SetMax(int total)
{
    // For an unknown total the bar maximum starts at 0 and is stretched by the positions set
    // later.
    m_unknown = total == -1;
    m_barMaximum = m_unknown ? 0 : total;
    m_total = total;
    showBar();
}

void TGUIProgressMonitor::setBarPosition(int count)
{
    // With an unknown total the bar is kept one past the count, so it never shows full; e.g. count
    // 50 gives maximum 51.
    if (m_unknown)
        m_barMaximum = count + 1;
    m_barPosition = std::clamp(count, 0, std::max(0, m_barMaximum));
    showBar();
}

void TGUIProgressMonitor::showPercent(int count)
{
    char text[64];
    // Only called where showsTotal holds, which requires m_total above 0, so the divisor is
    // positive; e.g. 250 of 1000 prints 25 %.
    std::snprintf(text, sizeof text, "%.0f %%", count * 100.0 / m_total);
    m_percentText = text;
    if (m_display)
        m_display->ShowPercentText(m_percentText);
}

void TGUIProgressMonitor::Progress(int count)
{
    if (count % Step() != 0)
        return;
    setBarPosition(count);
    std::string totalText;
    const bool totalShown = showsTotal(count);
    if (totalShown) {
        showPercent(count);
        totalText = TotalEstimated ? "about " + std::to_string(m_total) : std::to_string(m_total);
    } else {
        if (!m_percentText.empty()) {
            // The estimate passed: no share of it is shown any more.
            m_percentText.clear();
            if (m_display)
                m_display->ShowPercentText(m_percentText);
        }
        totalText = "> " + std::to_string(count);
    }
    const double elapsed = Now() - StartTick;
    const double remaining =
        count > 0 && totalShown ? EstimateRemainingTime(count, m_total, elapsed) : 0;
    ShowMessage(CountText(count, Noun) + " / " + totalText + " " + Noun +
                "    Elapsed: " + FormatElapsedTime(elapsed, false) +
                "    Remaining: " + FormatElapsedTime(remaining, false));
}

void TGUIProgressMonitor::SetPosition(int count)
{
    setBarPosition(count);
    if (m_unknown) {
        // At the end an unknown total becomes the count itself, so the bar shows full.
        m_barMaximum = count;
        showBar();
    }
    if (showsTotal(count))
        showPercent(count);
}

bool TGUIProgressMonitor::showsTotal(int count) const
{
    // An estimate the rows have reached says nothing more about the rows still to come.
    return m_total > 0 && !(TotalEstimated && count >= m_total);
}

void TGUIProgressMonitor::Reset()
{
    m_barPosition = 0;
    showBar();
    m_messageText.clear();
    m_percentText.clear();
    m_notifyText.clear();
    if (m_display) {
        m_display->ShowMessageText(m_messageText);
        m_display->ShowPercentText(m_percentText);
        m_display->ShowNotifyText(m_notifyText);
    }
}

void TGUIProgressMonitor::ShowNotify(const std::string &text)
{
    m_notifyText = text;
    if (m_display)
        m_display->ShowNotifyText(m_notifyText);
}

void TGUIProgressMonitor::ShowMessage(const std::string &text)
{
    m_messageText = text;
    if (m_display)
        m_display->ShowMessageText(m_messageText);
}

void TGUIProgressMonitor::AppendMessage(const std::string &text)
{
    ShowMessage(m_messageText + "    " + text);
}
