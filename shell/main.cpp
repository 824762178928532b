/*
 * Entry point of the desktop program: reads its UTF-8 arguments into a Start. A help or version
 * request prints and exits 0; a usage error is reported and exits 2. Otherwise it converts, in the
 * Form1 window or, without a display, through RunWithoutWindow.
 */
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "cli/console.h"
#include "conversion/platform/text_file.h"
#include "conversion/text/regional_settings.h"
#include "shell/startup.h"
#include "shell/tscaunit.h"
#include "shell/vcl/application.h"
#include "shell/vcl/display.h"
#include "shell/windowless.h"

int main(int argc, char* argv[]) {
  tsca::ReserveStandardStreams();
  const std::optional<std::vector<std::string>> arguments = tsca_cli::Utf8Arguments(argc, argv);
  // An argument that cannot be read as UTF-8 becomes a usage error rather than a conversion.
  const tsca_shell::Start start =
      arguments ? tsca_shell::ReadArguments(*arguments)
                : tsca_shell::Start{tsca_shell::StartAction::kUsageError,
                                    "tsca: an argument cannot be read as text\n"};
  if (start.action != tsca_shell::StartAction::kConvert) {
    // Only the print and refusal path attaches to the parent console; a conversion never does.
    tsca_cli::UseParentConsole();
    const bool printed = start.action == tsca_shell::StartAction::kPrint;
    // Started from a shortcut with a mistyped argument, the program has no
    // console to tell it on: the refusal is a box, as a failed run's is.
    if (!printed && !tsca_cli::StreamLeadsAnywhere(tsca_cli::Stream::kError) &&
        vcl::DisplayAvailable()) {
      vcl::TApplication application(argv[0]);
      std::string text = start.text;
      while (!text.empty() && text.back() == '\n') text.pop_back();
      application.ShowErrorBox(text);
      return 2;
    }
    const std::string text = tsca_cli::ConsoleLines(start.text);
    const tsca_cli::Stream stream = printed ? tsca_cli::Stream::kOutput : tsca_cli::Stream::kError;
    // When the console cannot be written, the C stream for the same purpose takes the text.
    if (!tsca_cli::WriteToConsole(stream, text))
      std::fputs(text.c_str(), printed ? stdout : stderr);
    return printed ? 0 : 2;
  }
  tsca::StartupRegionalSettings();
  // Without a display the conversion runs windowless at once.
  if (!vcl::DisplayAvailable()) return RunWithoutWindow();
  // The same windowless run is handed over for the case where the window cannot be started.
  vcl::RunWithoutWindowIfStartFails(RunWithoutWindow);
  vcl::TApplication application(argv[0]);
  application.CreateForm(Form1);
  return application.Run();
}
