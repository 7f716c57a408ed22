import QorView

// The raw-signal selector: the fast signals of the live panes.
SignalSelectorPanel {
    processed: false
}
