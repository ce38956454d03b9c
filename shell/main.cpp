#include "framework/app/Framework.h"
#include "framework/config/ConfigFile.h"
#include "shell/Bot.h"
#include "shell/ZarnMP.h"

int main(int argc, char** argv) {
    if (!Framework::OkToRun())
        return 0;
    ConfigFile::TurnEncryption(true);
    ZarnMP* app = new ZarnMP();
    app->SetPauseOnTitleBarClick(false);
    int result = app->Execute(argc, argv);
    // A failed run leaves at once: nothing is torn down.
    if (result != 0)
        return result;
    delete app;
    delete TheBot;
    TheBot = nullptr;
    Framework::ExitChecks();
    return 0;
}
