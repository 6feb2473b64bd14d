// The entry: the application object, the windows in their order, the message loop.
int main() { return 0; }
