import QorView

// The processed-signal selector: the charts of the processed view.
SignalSelectorPanel {
    processed: true
}
