// The internal hub against a stand-in for the web deployment's administration endpoints (answers of
// the real protocol, on loopback, reached through the browser as paths of the page's origin), and the
// corpus lab against a real host.
import assert from "node:assert/strict";
import { createServer, type IncomingMessage, type Server } from "node:http";
import type { AddressInfo } from "node:net";
import { after, before, describe, it } from "node:test";
import type { Browser, BrowserContext, Page } from "playwright-core";
import { demarrerHote, lancerNavigateur, type Hote } from "./harnais.ts";

const LIMITE = { timeout: 90_000 };
const JETON_ADMIN = "jeton-admin-e2e";

interface Appel {
  chemin: string;
  jeton: string | undefined;
  corps: Record<string, unknown>;
}

/** The deployment's three endpoints with fixed answers; every call is recorded. */
function serveurAdmin(): Promise<{ serveur: Server; url: string; appels: Appel[] }> {
  const appels: Appel[] = [];
  const lire = (req: IncomingMessage) =>
    new Promise<string>((ok) => {
      let texte = "";
      req.setEncoding("utf8").on("data", (d: string) => (texte += d)).on("end", () => ok(texte));
    });
  const serveur = createServer(async (req, res) => {
    const corps = JSON.parse((await lire(req)) || "{}") as Record<string, unknown>;
    const jeton = req.headers["x-admin-token"] as string | undefined;
    appels.push({ chemin: req.url ?? "", jeton, corps });
    const repondre = (statut: number, valeur: unknown) => {
      res.writeHead(statut, { "Content-Type": "application/json" });
      res.end(JSON.stringify(valeur));
    };
    if (req.url === "/app/api/admin/auth.php") {
      if (corps.action === "login" && corps.user === "sans-jeton") return repondre(200, {});
      if (corps.action === "login")
        return corps.user === "admin" && corps.password === "secret"
          ? repondre(200, { token: JETON_ADMIN })
          : repondre(403, { error: "Identifiants invalides." });
      if (corps.action === "check") return repondre(200, { valid: jeton === JETON_ADMIN });
      return repondre(200, { ok: true });
    }
    if (jeton !== JETON_ADMIN) return repondre(401, { error: "Jeton administrateur expiré." });
    const aujourdHui = new Date().toISOString();
    if (req.url === "/app/api/admin/mistral.php" && corps.action === "status")
      return repondre(200, {
        configured: true,
        key_masked: "sk-••••3f9a",
        model: "mistral-small-latest",
        allowed_models: ["mistral-small-latest", "mistral-large-latest"],
        stats: { by_day: { [aujourdHui.slice(0, 10)]: 3 }, by_month: { [aujourdHui.slice(0, 7)]: 41 }, total: 120, errors: 2 },
      });
    if (req.url === "/app/api/admin/corpus.php" && corps.action === "aggregate")
      return repondre(200, { count_contributions: 4, count_installations: 3, count_projects: 9, count_lines: 57 });
    return repondre(400, { error: "Action inconnue." });
  });
  return new Promise((ok) =>
    serveur.listen(0, "127.0.0.1", () => ok({ serveur, url: `http://127.0.0.1:${(serveur.address() as AddressInfo).port}`, appels })),
  );
}

let hote: Hote;
let navigateur: Browser;
let admin: Awaited<ReturnType<typeof serveurAdmin>>;

before(async () => {
  hote = await demarrerHote("web");
  navigateur = await lancerNavigateur();
  admin = await serveurAdmin();
});

after(async () => {
  await navigateur?.close();
  await hote?.arreter();
  await new Promise((ok) => admin?.serveur.close(ok));
});

/** A web-mode page whose /app/api/admin/ requests reach the stand-in, as the deployment's proxy would. */
async function ouvrir(fragment: string): Promise<{ contexte: BrowserContext; page: Page; erreurs: string[] }> {
  // No offline worker: it would answer before the browser's routing sees the requests.
  const contexte = await navigateur.newContext({ viewport: { width: 1280, height: 900 }, locale: "fr-FR", serviceWorkers: "block" });
  const page = await contexte.newPage();
  const erreurs: string[] = [];
  page.on("pageerror", (e) => erreurs.push(String(e)));
  await contexte.route("**/app/api/admin/**", async (route) => {
    const requete = route.request();
    const reponse = await fetch(admin.url + new URL(requete.url()).pathname, {
      method: requete.method(),
      headers: requete.headers(),
      body: requete.postData() ?? undefined,
    });
    await route.fulfill({ status: reponse.status, headers: { "Content-Type": "application/json" }, body: await reponse.text() });
  });
  await page.goto(hote.urlSession);
  await page.goto(`${hote.origine}/#${fragment}`);
  return { contexte, page, erreurs };
}

describe("espace interne", () => {
  it("connexion, état de l’IA, contributions insuffisantes, puis session expirée", LIMITE, async () => {
    const { contexte, page, erreurs } = await ouvrir("/interne");
    try {
      const carte = page.getByRole("region", { name: "Connexion administrateur" });
      await carte.waitFor();
      assert.equal(await carte.getByRole("button", { name: "Se connecter" }).isDisabled(), true);

      await carte.getByPlaceholder("Identifiant").fill("admin");
      await carte.getByPlaceholder("Mot de passe").fill("faux");
      await carte.getByPlaceholder("Mot de passe").press("Enter");
      await carte.getByRole("alert").filter({ hasText: "Identifiants invalides." }).waitFor();

      await carte.getByPlaceholder("Identifiant").fill("sans-jeton");
      await carte.getByRole("button", { name: "Se connecter" }).click();
      await carte.getByRole("alert").filter({ hasText: "Réponse de connexion invalide." }).waitFor();
      assert.equal(await page.evaluate(() => sessionStorage.getItem("merovak_admin_token")), null);

      await carte.getByPlaceholder("Identifiant").fill("  admin ");
      await carte.getByPlaceholder("Mot de passe").fill("secret");
      await carte.getByRole("button", { name: "Se connecter" }).click();

      const ia = page.getByTestId("panneau-ia");
      await ia.getByText("Clé active · sk-••••3f9a").waitFor();
      await ia.getByText("Modèle : mistral-small-latest").waitFor();
      assert.deepEqual(await ia.locator("select option").allTextContents(), ["Mistral Large (recommandé)", "Mistral Small (économique)"]);
      assert.equal(await ia.getByTestId("tuile-Aujourd'hui").getByTestId("valeur").textContent(), "3");
      assert.equal(await ia.getByTestId("tuile-Ce mois").getByTestId("valeur").textContent(), "41");
      assert.equal(await page.evaluate(() => sessionStorage.getItem("merovak_admin_token")), JETON_ADMIN);
      const login = admin.appels.find((a) => a.corps.action === "login" && a.corps.password === "secret");
      assert.equal(login?.corps.user, "admin");
      assert.equal(login?.jeton, undefined);
      assert.equal(admin.appels.at(-1)?.jeton, JETON_ADMIN);

      await page.getByRole("tab", { name: "Marché & données" }).click();
      const marche = page.getByTestId("panneau-marche");
      await marche.getByText("Pas encore assez de contributions (4 / 5 min) pour afficher des analyses fiables.").waitFor();
      assert.equal(await marche.getByTestId("tuile-Lignes").getByTestId("valeur").textContent(), "57");
      assert.equal(await marche.getByText("Travaux les plus fréquents").count(), 0);

      // Reopening the hub in the same tab checks the token with the server first.
      await page.reload();
      await page.getByTestId("panneau-ia").getByText("Clé active · sk-••••3f9a").waitFor();

      // The server forgets the token: the next call answers 401, the token goes, its message shows.
      await page.evaluate(() => sessionStorage.setItem("merovak_admin_token", "perime"));
      await page.getByRole("button", { name: "Rafraîchir" }).click();
      await page.getByTestId("panneau-ia").getByRole("alert").filter({ hasText: "Jeton administrateur expiré." }).waitFor();
      assert.equal(await page.evaluate(() => sessionStorage.getItem("merovak_admin_token")), null);
      assert.deepEqual(erreurs, []);
    } finally {
      await contexte.close();
    }
  });

  it("le lab montre ses six onglets pour la graine 42", LIMITE, async () => {
    const { contexte, page, erreurs } = await ouvrir("/interne");
    try {
      await page.evaluate(() => sessionStorage.setItem("merovak_admin_token", "jeton-admin-e2e"));
      await page.goto(`${hote.origine}/#/interne/corpus-synthetique`);
      await page.getByText("Lab marché · corpus synthétique").waitFor();
      const tuile = (nom: string) => page.getByTestId(`tuile-${nom}`).getByTestId("valeur").textContent();
      await page.getByTestId("tuile-Triplets RDF").waitFor();
      assert.equal(await tuile("Instances"), "10");
      assert.equal(await tuile("Devis"), "100");
      assert.equal(await tuile("Libellés travaux uniques"), "15");

      // Materials tab open at first; the filter narrows it to one instance.
      const compte = page.getByTestId("compte-materiaux");
      const tous = await tuile("Réf. matériaux");
      assert.equal(await compte.textContent(), `${tous} ligne(s) affichée(s) sur ${tous}.`);
      await page.getByLabel("Filtrer par instance").selectOption("0");
      await page.getByText("16 ligne(s) affichée(s) sur 16.").waitFor();
      await page.getByPlaceholder("Rechercher nom, ref, id…").fill("REF-0-1");
      // REF-0-1 and REF-0-10 … REF-0-15
      await page.getByText("7 ligne(s) affichée(s) sur 16.").waitFor();

      await page.getByRole("tab", { name: "Synthèse" }).click();
      await page.getByRole("table", { name: "Par instance (déploiements fusionnés)" }).getByText("Entreprise synthétique 9 (fixture)").waitFor();

      await page.getByRole("tab", { name: "Marché global" }).click();
      await page.getByRole("figure", { name: "Top travaux (occurrences)" }).locator(".recharts-bar-rectangle").first().waitFor();
      const lignesGlobales = await page.getByTestId("tuile-Lignes de devis").getByTestId("valeur").textContent();
      assert.equal(lignesGlobales, await tuile("Lignes"), "le marché global ignore le filtre d’instance");

      await page.getByRole("tab", { name: "Travaux (lignes)" }).click();
      await page.getByPlaceholder("Filtrer un libellé…").waitFor();
      await page.getByRole("tab", { name: "Prix & structure" }).click();
      await page.getByText("Structure des prix (achat catalogue vs tarif vente ligne)").waitFor();

      // Another draw (seed 43) gives another corpus; the same seed again gives the first one back.
      const triplets42 = await tuile("Triplets RDF");
      await page.getByText("Paramètres avancés (tests / reproductibilité)").click();
      await page.getByRole("button", { name: "Autre tirage" }).click();
      await page.waitForFunction(
        (avant) => document.querySelector('[data-testid="tuile-Triplets RDF"] [data-testid="valeur"]')?.textContent !== avant,
        triplets42,
      );
      assert.equal(await page.getByLabel("Graine RNG").inputValue(), "43");
      await page.getByLabel("Graine RNG").fill("42");
      await page.waitForFunction(
        (avant) => document.querySelector('[data-testid="tuile-Triplets RDF"] [data-testid="valeur"]')?.textContent === avant,
        triplets42,
      );

      await page.getByRole("tab", { name: "Insights clients (brouillon)" }).click();
      await page.getByText("0 / 8 sélectionné(s) — sauvegarde locale (navigateur)").waitFor();
      await page.getByLabel(/Saisonnalité des devis/).check();
      await page.getByText("1 / 8 sélectionné(s) — sauvegarde locale (navigateur)").waitFor();
      await page.waitForFunction(async () => {
        const r = await fetch("/api/prefs");
        const v = ((await r.json()) as { result: Record<string, string> }).result["merovak_interne_insight_prefs"];
        return v !== undefined && JSON.parse(v).tendance_saisonniere === true;
      });
      assert.deepEqual(erreurs, []);
    } finally {
      await contexte.close();
    }
  });
});
