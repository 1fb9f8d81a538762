// SPDX-License-Identifier: Apache-2.0
// A placeholder page: lists the model's steps from the server's API.
"use strict";

async function listSteps() {
    const answer = await fetch("/api/steps");
    const document = await answer.json();
    const list = window.document.getElementById("steps");
    for (const step of document.steps) {
        const item = window.document.createElement("li");
        item.textContent = `step ${step.step}: ${step.rows} rows, ${step.errors} errors, ` +
            `${step.warnings} warnings`;
        list.appendChild(item);
    }
}

listSteps();
