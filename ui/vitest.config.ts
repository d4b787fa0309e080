// Unit tests in jsdom. They need only the JSX transform, not the application's build plugins.
import { defineConfig } from "vitest/config";

export default defineConfig({
  esbuild: { jsx: "automatic" },
  test: {
    environment: "jsdom",
    include: ["src/**/*.test.{ts,tsx}", "plugins/**/*.test.ts"],
    restoreMocks: true,
    setupFiles: ["src/test/preparation.ts"],
  },
});
