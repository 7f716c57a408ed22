import QorView

// A row of the processed-signal selector; it looks like a raw-signal row.
SignalOptionRow {
}
