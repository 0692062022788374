#!/usr/bin/env python3
"""A parent on a phone (390 pixels wide): orders a meal near the end of the month, a second piece
of it through the confirmation page, and gives one back. After each press the page's notice must
be in view where the page opens, and the price the confirmation names must be the one shown
beside the button. Screenshots of each step. Headless Chromium through WebDriver. Arguments: the
pages' address, the month (yyyy-mm), the day, the screenshot folder, the log-in name and
password."""
import sys

from selenium import webdriver
from selenium.webdriver.chrome.service import Service
from selenium.webdriver.common.by import By
from selenium.common.exceptions import WebDriverException
from selenium.webdriver.support import expected_conditions
from selenium.webdriver.support.ui import WebDriverWait


def heading_says(driver, text):
    """Waits for the next page (see browser_order.py)."""
    def heading(d):
        try:
            return d.execute_script(
                "var h = document.querySelector('h1'); return h ? h.textContent : '';") or ""
        except WebDriverException:
            return ""
    WebDriverWait(driver, 15).until(lambda d: text in heading(d))


def notice_in_view(driver, expected, shot):
    """The notice after a press: there, saying `expected`, and wholly inside the screen."""
    def notice(d):
        try:
            return d.execute_script(
                "var n = document.querySelector('.zprava, .chyba');"
                "if (!n) return null;"
                "var r = n.getBoundingClientRect();"
                "return {text: n.textContent, top: r.top, bottom: r.bottom,"
                "        height: window.innerHeight, width: window.innerWidth};")
        except WebDriverException:
            return None
    WebDriverWait(driver, 15).until(lambda d: notice(d) is not None)
    found = notice(driver)
    driver.save_screenshot(shot)
    assert found["width"] <= 400, found
    assert expected in found["text"], found
    assert 0 <= found["top"] and found["bottom"] <= found["height"], \
        "notice out of view: %s (%s)" % (found, shot)
    return found["text"]


def press(driver, element):
    """Clicks and waits until the page it was on has gone: the click returns before the next
    page is loaded, and the old one still shows the previous notice."""
    element.click()

    def gone(_):
        # The driver may say of an element of a page that has gone either that it is stale or
        # that there is no such element, as its version has it: both mean the page went.
        try:
            element.is_enabled()
            return False
        except WebDriverException:
            return True

    WebDriverWait(driver, 15).until(gone)


def button(driver, day, sign):
    section = driver.find_element(By.ID, "d%d" % day)
    for candidate in section.find_elements(By.CSS_SELECTOR, "button[name=z]"):
        if candidate.text == sign:
            return candidate
    raise AssertionError("no %s button on day %d: %s" % (sign, day, section.text))


def price_beside(driver, day):
    section = driver.find_element(By.ID, "d%d" % day)
    return section.find_element(By.CSS_SELECTOR, "td.cena").text


def main():
    base, month, day, shots, name, password = sys.argv[1:7]
    day = int(day)
    options = webdriver.ChromeOptions()
    for argument in ("--headless=new", "--no-sandbox", "--disable-gpu", "--disable-dev-shm-usage",
                     "--lang=cs"):
        options.add_argument(argument)
    driver = webdriver.Chrome(service=Service("/usr/bin/chromedriver"), options=options)
    try:
        driver.execute_cdp_cmd("Emulation.setDeviceMetricsOverride",
                               {"width": 390, "height": 844, "deviceScaleFactor": 1,
                                "mobile": True})
        driver.get(base + "/mesic")
        heading_says(driver, "přihlášení")
        driver.find_element(By.ID, "jmeno").send_keys(name)
        driver.find_element(By.ID, "heslo").send_keys(password)
        driver.find_element(By.CSS_SELECTOR, "button[type=submit]").click()
        heading_says(driver, "Objednávky –")
        driver.get(base + "/mesic?m=" + month)
        heading_says(driver, "Objednávky –")

        press(driver, button(driver, day, "+"))
        notice_in_view(driver, "Uloženo", shots + "/web_telefon_1_objednano.png")

        shown = price_beside(driver, day)
        press(driver, button(driver, day, "+"))
        heading_says(driver, "Potvrzení objednávky")
        asked = driver.find_element(By.TAG_NAME, "main").text
        price = shown.split()[-2] + " Kč"
        assert "další kus" in shown and price in asked, shown + " / " + asked
        driver.save_screenshot(shots + "/web_telefon_2_potvrzeni.png")
        press(driver, driver.find_element(By.CSS_SELECTOR, "button.hlavni"))
        notice_in_view(driver, "2 ks", shots + "/web_telefon_3_druhy_kus.png")

        press(driver, button(driver, day, "−"))
        notice_in_view(driver, "1 ks", shots + "/web_telefon_4_odhlaseno.png")
        print("ok", shown)
    finally:
        driver.quit()


if __name__ == "__main__":
    main()
