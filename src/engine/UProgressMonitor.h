#pragma once

#include "UConvertStatus.h"

#include <string>

// The display side of a progress monitor: a progress bar and three labels. The window layer
// implements it with its widgets; each call is shown (repainted) at once, because conversions
// run on the window thread.
class IProgressDisplay
{
public:
    virtual ~IProgressDisplay() = default;
    virtual void ShowBar(int maximum, int position) = 0;
    // The message label; its hint shows the same text.
    virtual void ShowMessageText(const std::string &text) = 0;
    virtual void ShowPercentText(const std::string &text) = 0;
    // The notify label (blue); its hint shows the same text.
    virtual void ShowNotifyText(const std::string &text) = 0;
};

class TProgressMonitor
{
public:
    virtual ~TProgressMonitor() = default;

    double StartTick = 0;
    // The unit word of the progress texts.
    std::string Noun = "records";
    TConvertStatus::Clock Now = GetTickMilliseconds;
    // The total of SetMax is the source's estimate, not a count: it is shown as such, and a
    // count that reaches it shows as a count past an unknown total.
    bool TotalEstimated = false;

    int Step() const { return m_step; }
    // At least 1.
    void SetStep(int step) { m_step = step < 1 ? 1 : step; }

    virtual void SetMax(int total) = 0;
    virtual void Progress(int count) = 0;
    virtual void SetPosition(int count) = 0;
    virtual void Reset() = 0;
    virtual void ShowNotify(const std::string &text) = 0;
    virtual void ShowMessage(const std::string &text) = 0;

private:
    int m_step = 1;
};

// Computes what the progress bar and labels show; the display (optional) renders it.
class TGUIProgressMonitor : public TProgressMonitor
{
public:
    void Setup(IProgressDisplay *display) { m_display = display; }

    // -1: the total is not known.
    void SetMax(int total) override;
    // Only every Step rows: the bar, the percentage, and the counts with elapsed and remaining
    // time.
    void Progress(int count) override;
    void SetPosition(int count) override;
    void Reset() override;
    void ShowNotify(const std::string &text) override;
    void ShowMessage(const std::string &text) override;
    // The message label's text followed by four blanks and the text.
    void AppendMessage(const std::string &text);

    int Total() const { return m_total; }
    bool Unknown() const { return m_unknown; }
    int BarMaximum() const { return m_barMaximum; }
    int BarPosition() const { return m_barPosition; }
    const std::string &MessageText() const { return m_messageText; }
    const std::string &PercentText() const { return m_percentText; }
    const std::string &NotifyText() const { return m_notifyText; }

private:
    void setBarPosition(int count);
    // Whether the texts show the total (and a share of it) at the count.
    bool showsTotal(int count) const;
    void showPercent(int count);
    void showBar();

    IProgressDisplay *m_display = nullptr;
    int m_total = 0;
    bool m_unknown = false;
    int m_barMaximum = 0;
    int m_barPosition = 0;
    std::string m_messageText;
    std::string m_percentText;
    std::string m_notifyText;
};

// For runs without a display.
class TMockProgressMonitor : public TProgressMonitor
{
public:
    void SetMax(int) override {}
    void Progress(int) override {}
    void SetPosition(int) override {}
    void Reset() override {}
    void ShowNotify(const std::string &) override {}
    void ShowMessage(const std::string &) override {}
};
