// Desktop zoom in host mode: keys change the stored factor within [0.7, 1.2].
import assert from "node:assert/strict";
import { describe, it } from "node:test";
import type { Page } from "playwright-core";
import { hoteDuFichier } from "./harnais.ts";

const CLE_ZOOM = "merovak.desktop-zoom.v2";

const fichier = hoteDuFichier();

async function zoomStocke(page: Page): Promise<string | undefined> {
  const reponse = await page.request.get(`${fichier.hote.origine}/api/prefs`);
  assert.equal(reponse.status(), 200);
  return ((await reponse.json()) as { result: Record<string, string> }).result[CLE_ZOOM];
}

function attendreZoomApplique(page: Page): Promise<number> {
  return page
    .waitForRequest((r) => r.url().endsWith("/api/native/set_webview_zoom"))
    .then(async (requete) => {
      const reponse = await requete.response();
      assert.equal(reponse?.status(), 200);
      return (requete.postDataJSON() as { facteur: number }).facteur;
    });
}

describe("zoom du bureau", () => {
  it("Ctrl + « = », « - », « 0 » changent le facteur stocké, borné à [0.7, 1.2]", async () => {
    const contexte = await fichier.navigateur.newContext();
    const page = await contexte.newPage();
    try {
      // Signing in already loads the interface: listen before it.
      const initial = attendreZoomApplique(page);
      await page.goto(fichier.hote.urlSession);
      await page.goto(`${fichier.hote.origine}/#/`);
      assert.equal(await initial, 0.7, "sans valeur stockée, le zoom part de 0.7");

      const suite: [string, number][] = [
        ["Control+Equal", 0.75],
        ["Control+Equal", 0.8],
        ["Control+Minus", 0.75],
        ["Control+Digit0", 0.7],
        ["Control+Minus", 0.7],
        ["Control+NumpadAdd", 0.75],
      ];
      for (const [touches, attendu] of suite) {
        const applique = attendreZoomApplique(page);
        await page.keyboard.press(touches);
        assert.equal(await applique, attendu, touches);
        assert.equal(await zoomStocke(page), String(attendu), touches);
      }

      // A stored value above the range is applied as the maximum and stays there.
      const ecrit = await page.request.post(`${fichier.hote.origine}/api/prefs/set`, {
        headers: { "X-Merovak": "1" },
        data: { cle: CLE_ZOOM, valeur: "2" },
      });
      assert.equal(ecrit.status(), 200);
      const auRechargement = attendreZoomApplique(page);
      await page.reload();
      assert.equal(await auRechargement, 1.2);
      const applique = attendreZoomApplique(page);
      await page.keyboard.press("Control+Equal");
      assert.equal(await applique, 1.2);
      assert.equal(await zoomStocke(page), "1.2");
    } finally {
      await contexte.close();
    }
  });
});
