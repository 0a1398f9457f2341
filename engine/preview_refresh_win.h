#pragma once
// "black-white-image preview": the preview at the slider's value, shown in
// the preview control. Win32 only; the window application's glue.

// RenderPreview at the slider's value, then the preview control shows it.
void RefreshPreview();
