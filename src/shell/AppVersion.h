#pragma once

// The program's version numbers, as the build set them.
class AppVersion
{
public:
    static int Major();
    static int Minor();
    static int Fix();
};
