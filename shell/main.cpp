#include "conversion/regional_settings.h"
#include "conversion/text_file.h"
#include "shell/tscaunit.h"
#include "shell/vcl/application.h"
#include "shell/vcl/display.h"
#include "shell/windowless.h"

int main(int /*argc*/, char* argv[]) {
  tsca::ReserveStandardStreams();
  tsca::StartupRegionalSettings();
  if (!vcl::DisplayAvailable()) return RunWithoutWindow();
  vcl::RunWithoutWindowIfStartFails(RunWithoutWindow);
  vcl::TApplication application(argv[0]);
  application.CreateForm(Form1);
  return application.Run();
}
