export const VERSION_APPLICATION = "0.2.0";
