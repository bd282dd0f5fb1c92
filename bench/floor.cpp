// The floor that the game is measured against: the least an iostream program can do, reading
// one number and writing one line.
#include <iostream>

int main()
{
    int number = 0;
    std::cin >> number;
    std::cout << "Read " << number << std::endl;
    return 0;
}
