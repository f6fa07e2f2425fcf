#pragma once

namespace corvale {

// What the preview's content area shows, as the load pipeline moves through its states:
// nothing asked for yet, the welcome hint, the read prompt, the spinner, the folder browser
// or a failure.
enum class PreviewDisplay { constructed, welcome, prompt, loading, browsing, failed };

}  // namespace corvale
