import QtQuick
import QorView

// An InfoRow whose value is set in monospaced digits, so figures that change every second stay put.
InfoRow {
    monospaced: true
}
