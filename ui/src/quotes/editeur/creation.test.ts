import { afterEach, describe, expect, it, vi } from "vitest";
import type { Devis } from "../../core/records";
import { creationPartagee } from "./creation";

describe("création partagée d’un nouveau devis", () => {
  afterEach(() => vi.useRealTimers());

  it("une demande pendant la création ou dans les 500 ms qui suivent reçoit le même devis", async () => {
    vi.useFakeTimers();
    let n = 0;
    const creer = () => Promise.resolve({ id: `d${++n}` } as Devis);
    const a = creationPartagee(creer);
    const b = creationPartagee(creer);
    expect(await a).toBe(await b);
    vi.advanceTimersByTime(400);
    expect((await creationPartagee(creer)).id).toBe("d1");
    vi.advanceTimersByTime(200);
    expect((await creationPartagee(creer)).id).toBe("d2");
  });
});
