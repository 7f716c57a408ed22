import QorView

// A row of the processed-signal selector: drawn like the raw selector's rows.
SignalOptionRow {
}
