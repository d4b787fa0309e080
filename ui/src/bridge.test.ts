import { afterEach, describe, expect, it, vi } from "vitest";
import { ecrirePref, ErreurHote, invoke, lirePref, messageTelechargement, nomFichier, telecharger } from "./bridge";

function repondre(statut: number, corps: unknown) {
  const f = vi.fn(async (..._args: unknown[]) =>
    new Response(typeof corps === "string" ? corps : JSON.stringify(corps), { status: statut }),
  );
  vi.stubGlobal("fetch", f);
  return f;
}

afterEach(() => vi.unstubAllGlobals());

describe("invoke", () => {
  it("envoie la commande en JSON avec l’en-tête de l’hôte et rend `result`", async () => {
    const f = repondre(200, { result: { facteur: 0.8 } });
    await expect(invoke("native/set_webview_zoom", { facteur: 0.8 })).resolves.toEqual({ facteur: 0.8 });
    const [url, init] = f.mock.calls[0] as [string, RequestInit];
    expect(url).toBe("/api/native/set_webview_zoom");
    expect(init).toMatchObject({ method: "POST", credentials: "same-origin", body: '{"facteur":0.8}' });
    expect(init.headers).toMatchObject({ "X-Merovak": "1", "Content-Type": "application/json" });
  });

  it.each([
    [422, { error: { name: "GraphValidationError", message: "Graphe invalide.", issues: [{ code: "x" }] } }, "GraphValidationError", "Graphe invalide.", [{ code: "x" }]],
    [404, { error: { name: "Erreur", message: "Commande inconnue : a/b" } }, "Erreur", "Commande inconnue : a/b", undefined],
    [502, "<html>passerelle</html>", "Erreur", "Réponse inattendue de l’application (HTTP 502).", undefined],
  ])("HTTP %i → %s", async (statut, corps, nom, message, issues) => {
    repondre(statut, corps);
    const erreur = await invoke("a/b").catch((e: unknown) => e);
    expect(erreur).toBeInstanceOf(ErreurHote);
    expect(erreur).toMatchObject({ name: nom, message, statut });
    expect((erreur as ErreurHote).issues).toEqual(issues);
  });

  it("une écriture de préférence se lit aussitôt, avant la réponse de l’hôte", async () => {
    repondre(200, { result: null });
    const ecriture = ecrirePref("merovak.test", "1");
    expect(lirePref("merovak.test")).toBe("1");
    await ecriture;
  });
});

describe("telecharger", () => {
  afterEach(() => {
    delete window.__MEROVAK_HOST__;
  });

  it("dans la fenêtre de bureau, l’hôte enregistre le fichier et rend son chemin", async () => {
    window.__MEROVAK_HOST__ = { mode: "desktop", version: "0" };
    const f = repondre(200, { result: { nom: "DEV-1-bordereau.pdf", chemin: "/home/a/Téléchargements/DEV-1-bordereau.pdf" } });
    const t = await telecharger("documents/genererPdfListeCourses", { devis: { numero: "DEV-1" } });
    const [url, init] = f.mock.calls[0] as [string, RequestInit];
    expect(url).toBe("/api/native/enregistrer_telechargement");
    expect(JSON.parse(init.body as string)).toEqual({
      commande: "documents/genererPdfListeCourses",
      arguments: { devis: { numero: "DEV-1" } },
    });
    expect(messageTelechargement(t)).toBe("Fichier enregistré dans /home/a/Téléchargements/DEV-1-bordereau.pdf");
  });

  it("dans un navigateur, c’est un téléchargement ordinaire sous le nom de l’hôte", async () => {
    const { createObjectURL, revokeObjectURL } = URL;
    Object.assign(URL, { createObjectURL: () => "blob:x", revokeObjectURL: () => undefined });
    const f = vi.fn(async () =>
      new Response("%PDF-", { status: 200, headers: { "Content-Disposition": "attachment; filename=\"DEV-1-devis.pdf\"" } }),
    );
    vi.stubGlobal("fetch", f);
    const clic = vi.spyOn(HTMLAnchorElement.prototype, "click").mockImplementation(() => undefined);
    const t = await telecharger("documents/genererPdfDevisClient", {});
    expect((f.mock.calls[0] as unknown as [string])[0]).toBe("/api/documents/genererPdfDevisClient");
    expect(clic).toHaveBeenCalled();
    expect(t).toEqual({ nom: "DEV-1-devis.pdf", chemin: null, avertissements: [] });
    expect(messageTelechargement(t)).toBeNull();

    // The host's warnings about the file travel in a header and reach the message.
    const avertissement = "Certains caractères ne peuvent pas être imprimés dans le PDF : « 😀 » (U+1F600).";
    f.mockImplementation(async () =>
      new Response("%PDF-", {
        status: 200,
        headers: { "X-Merovak-Avertissements": encodeURIComponent(JSON.stringify([avertissement])) },
      }),
    );
    const avecAvertissement = await telecharger("documents/genererPdfDevisClient", {});
    expect(messageTelechargement(avecAvertissement)).toBe(avertissement);
    clic.mockRestore();
    // The object URL is released on the next turn: let that happen before restoring.
    await new Promise((ok) => setTimeout(ok, 0));
    Object.assign(URL, { createObjectURL, revokeObjectURL });
  });
});

describe("nomFichier", () => {
  it.each([
    [`attachment; filename="D-2025-001-dupont.pdf"; filename*=UTF-8''D-2025-001-%C3%A9t%C3%A9.pdf`, "D-2025-001-été.pdf"],
    [`attachment; filename="bordereau.pdf"`, "bordereau.pdf"],
    [`attachment; filename=classeur.xlsx`, "classeur.xlsx"],
    [`attachment; filename*=UTF-8''%E0%A4%A; filename="repli.pdf"`, "repli.pdf"],
    [null, null],
  ])("%s → %s", (entete, attendu) => {
    expect(nomFichier(entete)).toBe(attendu);
  });
});
