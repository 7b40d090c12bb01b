#include "app/demo_app.h"

int main() {
    DemoApp app;
    return app.Run();
}
