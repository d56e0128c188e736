// sumerr: the process entry. The session flow is not wired in yet.
int main() { return 0; }
