// Does nothing: what starting a program under wine costs.
int main() { return 0; }
