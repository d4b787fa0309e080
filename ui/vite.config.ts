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
});
