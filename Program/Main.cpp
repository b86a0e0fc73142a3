// The program is a thin shell: the engine runs, the game registers its parts.
int main()
{
    return 0;
}
