/// <reference types="vitest/config" />
import { defineConfig } from "vite";
import react from "@vitejs/plugin-react";
import tailwindcss from "@tailwindcss/vite";
import { cacheHorsLigne } from "./plugins/cacheHorsLigne.ts";

export default defineConfig({
  base: "/",
  plugins: [react(), tailwindcss(), cacheHorsLigne()],
  build: {
    outDir: "dist",
    emptyOutDir: true,
  },
  test: {
    environment: "jsdom",
    include: ["src/**/*.test.{ts,tsx}", "plugins/**/*.test.ts"],
    restoreMocks: true,
    setupFiles: ["src/test/preparation.ts"],
  },
});
